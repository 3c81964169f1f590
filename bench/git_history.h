#pragma once

// The history of the git checkout that the benchmark runs in, read at run
// time by running git in the working directory. Each function throws
// std::runtime_error when git fails.

#include <optional>
#include <string>
#include <vector>

namespace row_bench {

// The top of the checkout; throws, saying so, when there is none.
std::string checkout_top();

// The contents of one file's text revisions, oldest first.
struct FileRevisions {
  std::string path;
  std::vector<std::string> texts;
};

// Every path with at least `least` text revisions: the contents that
// commits other than merges gave it, each differing from the one before.
std::vector<FileRevisions> files_with_revisions(int least);

// Every text file of the tree at `commit` (such as "HEAD~10"), joined in
// the order of their paths; nullopt when there is no such commit.
std::optional<std::string> joined_text_files(const std::string& commit);

}  // namespace row_bench
