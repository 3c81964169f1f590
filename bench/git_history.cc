#include "git_history.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace row_bench {
namespace {

// What the shell command prints; nullopt when it fails. The commands are
// the benchmark's own, with object names that need no quoting.
std::optional<std::string> output_of(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"),
                                             pclose);
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[1 << 16];
  for (std::size_t got;
       (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    output.append(buffer, got);
  }
  if (pclose(pipe.release()) != 0) return std::nullopt;
  return output;
}

std::string required(const std::string& command) {
  std::optional<std::string> output = output_of(command);
  if (!output) throw std::runtime_error("`" + command + "` failed");
  return *output;
}

// The text contents among the blobs `names`, in their order, from
// `git cat-file --batch`: "NAME TYPE SIZE", a line break, the contents and
// a line break each.
std::vector<std::string> texts_of(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += name + "\\n";
  const std::string batch =
      required("printf '" + list + "' | git cat-file --batch");
  std::vector<std::string> texts;
  for (std::size_t at = 0, k = 0; k < names.size(); ++k) {
    const std::size_t header_end = batch.find('\n', at);
    const std::size_t size_at = batch.rfind(' ', header_end) + 1;
    const std::size_t size =
        std::stoul(batch.substr(size_at, header_end - size_at));
    std::string contents = batch.substr(header_end + 1, size);
    if (contents.find('\0') == std::string::npos) {
      texts.push_back(std::move(contents));
    }
    at = header_end + 1 + size + 1;
  }
  return texts;
}

}  // namespace

std::string checkout_top() {
  const std::optional<std::string> top =
      output_of("git rev-parse --show-toplevel 2>/dev/null");
  if (!top || top->empty()) {
    throw std::runtime_error(
        "section I reads the history of the git checkout it runs in: run "
        "the benchmark from inside one (git rev-parse found none here)");
  }
  return top->substr(0, top->size() - 1);
}

std::vector<FileRevisions> files_with_revisions(int least) {
  // Lines ":MODE MODE OLD NEW STATUS<tab>PATH", newest commit first; the
  // second MODE is 000000 where the commit deleted the file.
  std::istringstream log(required(
      "git log --no-merges --no-renames --raw --no-abbrev --format="));
  std::map<std::string, std::vector<std::string>> names;
  for (std::string line; std::getline(log, line);) {
    std::istringstream fields(line);
    std::string old_mode, mode, old_name, name;
    fields >> old_mode >> mode >> old_name >> name;
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos && mode.rfind("100", 0) == 0) {
      names[line.substr(tab + 1)].push_back(name);
    }
  }
  std::vector<FileRevisions> files;
  for (auto& [path, revisions] : names) {
    if (static_cast<int>(revisions.size()) < least) continue;
    std::reverse(revisions.begin(), revisions.end());
    FileRevisions file{path, texts_of(revisions)};
    file.texts.erase(std::unique(file.texts.begin(), file.texts.end()),
                     file.texts.end());
    if (static_cast<int>(file.texts.size()) >= least) {
      files.push_back(std::move(file));
    }
  }
  return files;
}

std::optional<std::string> joined_text_files(const std::string& commit) {
  const std::optional<std::string> tree =
      output_of("git ls-tree -r " + commit + " 2>/dev/null");
  if (!tree) return std::nullopt;
  // Lines "MODE TYPE NAME<tab>PATH", in the order of their paths.
  std::istringstream lines(*tree);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string mode, type, name;
    fields >> mode >> type >> name;
    if (type == "blob" && mode.rfind("100", 0) == 0) names.push_back(name);
  }
  std::string joined;
  for (const std::string& text : texts_of(names)) joined += text;
  return joined;
}

}  // namespace row_bench
