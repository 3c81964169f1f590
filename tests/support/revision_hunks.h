#pragma once

// Pairs of long texts as real documents change between versions: a base
// text of word-like lines and a revision of it made by hunks, for bounding
// what a search costs on the pairs its callers mostly bring.
//
// The base text: words from a vocabulary whose frequencies fall off with
// their rank (a few words make up much of the text), of varied lengths, in
// lines of varied lengths; prose lines with commas, full stops and
// capitals, code-like lines with indentation that wanders in and out as
// nesting does, brackets, operators and semicolons. Latin words, some with
// accented letters; per pair, maybe Cyrillic or CJK lines among them, so
// that 16-bit units lie above 255 in some pairs and all below 256 in
// others (bytes hold the same text in UTF-8). With repeated lines, a share
// of the lines comes from a small set ("}", "", "    return 0;", a comment
// rule, ...), as in source code, where such lines match far from their
// place.
//
// The revision: hunks at random places, each deleting a run and inserting
// a run of fresh word-like text of the same kind, either may be empty;
// their lengths are heavy-tailed, from one element to thousands, within
// whole lines or within a line. How many hunks there are, how long they
// may be, whether they mostly insert or delete, and the share of the text
// they change (from a tenth of a per cent to tens of per cent, between
// bounds the caller gives) vary with the seed. The generator does not
// know the distance: it gives `most_distance`, the sum over hunks of the
// larger of the runs deleted and inserted, which bounds the distance (a
// hunk is that many edits at most) and so the band an exact oracle needs.
//
// Deterministic: everything comes from the seed, through mt19937's output
// alone (no distribution of the standard library, whose results differ
// between implementations), and nothing is shared between generators.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace sorvane_test {

// What a pair's base text and its hunks are drawn from.
struct RevisionShape {
  // The base text's length in elements (bytes or 16-bit units).
  int length = 4096;
  // Whether a share of the lines comes from a small set of lines.
  bool repeated_lines = false;
  // The hunks' sizes add up to a share of the base text's length drawn
  // between these, evenly on a log scale.
  double least_change = 0.002;
  double most_change = 0.4;
};

template <typename Text>
struct RevisionPair {
  Text base;
  Text revision;
  // The sum over hunks of the larger of the runs deleted and inserted: the
  // distance is at most this.
  int most_distance = 0;
  int hunks = 0;
  // The scripts, the kind of lines, the hunks and the lengths, for a
  // failure's message.
  std::string description;
};

template <typename Text>
class RevisionHunks {
 public:
  using Element = typename Text::value_type;
  static_assert(sizeof(Element) <= 2, "bytes or 16-bit units");

  explicit RevisionHunks(std::uint32_t seed) : random_(seed) {
    latin_ = vocabulary(Script::kLatin);
    cyrillic_ = vocabulary(Script::kCyrillic);
    cjk_ = vocabulary(Script::kCjk);
  }

  RevisionPair<Text> pair(const RevisionShape& shape) {
    RevisionPair<Text> pair;
    choose_style(shape.repeated_lines);
    pair.base = fresh_text(shape.length, false);
    pair.description = style_name();
    apply_hunks(pair, shape);
    return pair;
  }

 private:
  enum class Script { kLatin, kCyrillic, kCjk };

  // How the text of one pair reads.
  struct Style {
    // The script of lines that are not Latin, and their share in per cent.
    Script other_script = Script::kLatin;
    int other_percent = 0;
    // Per cent of lines that are code-like, of Latin letters that are
    // accented, of lines from the set of repeated lines.
    int code_percent = 0;
    int accent_percent = 0;
    int repeated_percent = 0;
    std::u32string indent_unit;
    // The nesting depth of the next code-like line.
    int depth = 0;
  };

  // --- random draws, from mt19937's output alone ---

  int below(int bound) {
    return static_cast<int>(random_() % static_cast<std::uint32_t>(std::max(bound, 1)));
  }
  bool percent(int chance) { return below(100) < chance; }
  double uniform() { return static_cast<double>(random_()) / 4294967296.0; }
  // From 1 to `most`, evenly on a log scale: a heavy tail of long runs
  // behind many short ones.
  int heavy(int most) {
    if (most <= 1) return 1;
    const double drawn = std::exp(uniform() * std::log(static_cast<double>(most) + 1));
    return std::clamp(static_cast<int>(drawn), 1, most);
  }
  // A rank below `count` whose frequency falls off about as 1 / rank.
  int ranked(int count) { return heavy(count) - 1; }

  // --- the vocabulary ---

  static constexpr int kWords = 3000;

  // Latin letters by how often English uses them, so that drawing the
  // first ones more often gives text of skewed letter frequencies.
  static constexpr char32_t kLatinLetters[] = U"etaoinshrdlcumwfgypbvkjxqz";
  static constexpr char32_t kAccented[] = U"\u00e9\u00e8\u00e0\u00fc\u00f6\u00e4\u00e7\u00f1\u00df";

  char32_t letter_of(Script script) {
    // Drawn as u^1.5 for u even over [0, 1): the first letter takes about
    // a ninth of the draws, as "e" does of English text.
    const double skew = std::pow(uniform(), 1.5);
    switch (script) {
      case Script::kLatin:
        return kLatinLetters[static_cast<int>(skew * 26)];
      case Script::kCyrillic:
        return U'\u0430' + static_cast<char32_t>(skew * 32);
      case Script::kCjk:
        // About 2,500 ideographs by frequency, spread over the block so
        // that their units differ in both bytes.
        return U'\u4e00' + static_cast<char32_t>(ranked(2500) * 7 % 20000);
    }
    return U'?';
  }

  // Frequent words are short ones; CJK words are one to three
  // ideographs. Each draw is a statement of its own: the operands of +
  // are not sequenced, which would make the text depend on the compiler.
  int word_length(Script script, int rank) {
    if (script == Script::kCjk) {
      const int length = 1 + below(2);
      return below(4) == 0 ? length + 1 : length;
    }
    if (rank < 60) return 1 + below(4);
    int length = 2 + below(4);
    length += below(5);
    length += below(4);
    return length;
  }

  std::u32string word_of(Script script, int rank) {
    const int length = word_length(script, rank);
    std::u32string word;
    for (int i = 0; i < length; ++i) word.push_back(letter_of(script));
    return word;
  }

  std::vector<std::u32string> vocabulary(Script script) {
    std::vector<std::u32string> words;
    for (int rank = 0; rank < kWords; ++rank) words.push_back(word_of(script, rank));
    return words;
  }

  std::u32string word(Script script) {
    const std::vector<std::u32string>& words =
        script == Script::kLatin ? latin_ : script == Script::kCyrillic ? cyrillic_ : cjk_;
    std::u32string drawn = words[static_cast<std::size_t>(ranked(kWords))];
    if (script == Script::kLatin && style_.accent_percent > 0) {
      for (char32_t& c : drawn) {
        if (percent(style_.accent_percent)) c = kAccented[below(9)];
      }
    }
    return drawn;
  }

  static char32_t capital(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= U'\u0430' && c <= U'\u044f') return c - 32;
    return c;
  }

  // --- lines ---

  void choose_style(bool repeated_lines) {
    style_ = Style{};
    switch (below(4)) {
      case 0:
        break;
      case 1:
        style_.other_script = Script::kCyrillic;
        style_.other_percent = 20 + below(60);
        break;
      case 2:
        style_.other_script = Script::kCjk;
        style_.other_percent = 20 + below(60);
        break;
      default:
        style_.other_script = Script::kCjk;
        style_.other_percent = 5 + below(15);
    }
    const int code_shares[] = {0, 30, 70, 100};
    style_.code_percent = code_shares[below(4)];
    style_.accent_percent = below(2) == 0 ? 0 : 1 + below(4);
    style_.repeated_percent = repeated_lines ? 10 + below(26) : 0;
    const std::u32string indents[] = {U"  ", U"    ", U"\t"};
    style_.indent_unit = indents[below(3)];
  }

  std::string style_name() const {
    std::string name = style_.other_percent == 0 ? "latin"
                       : style_.other_script == Script::kCyrillic
                           ? "latin and " + std::to_string(style_.other_percent) + "% cyrillic"
                           : "latin and " + std::to_string(style_.other_percent) + "% cjk";
    name += ", " + std::to_string(style_.code_percent) + "% code";
    if (style_.repeated_percent > 0) {
      name += ", " + std::to_string(style_.repeated_percent) + "% repeated lines";
    }
    return name;
  }

  // A line from the small set that repeated lines come from, more often
  // the first ones.
  std::u32string repeated_line() {
    static const char32_t* const kLines[] = {
        U"}",
        U"",
        U"    return 0;",
        U"  }",
        U"// ----------------------------------------------------------------",
        U"{",
        U"#endif",
        U"    }",
        U"      break;",
        U"</div>",
    };
    return kLines[ranked(static_cast<int>(std::size(kLines)))];
  }

  // A line of prose: words, commas and full stops, a capital after each.
  std::u32string prose_line(Script script) {
    const int target = script == Script::kCjk ? 10 + below(60) : 20 + heavy(300);
    std::u32string line;
    bool sentence_start = true;
    while (static_cast<int>(line.size()) < target) {
      std::u32string next = word(script);
      if (sentence_start) next[0] = capital(next[0]);
      sentence_start = false;
      if (!line.empty() && script != Script::kCjk) line.push_back(U' ');
      line += next;
      const int mark = below(12);
      if (mark == 0) {
        line.push_back(script == Script::kCjk ? U'\uff0c' : U',');
      } else if (mark == 1) {
        line.push_back(script == Script::kCjk ? U'\u3002' : U'.');
        sentence_start = true;
      }
    }
    return line;
  }

  // A line of code: indentation that follows the nesting, words joined by
  // operators and brackets, a semicolon or an opening brace at the end.
  std::u32string code_line(Script script) {
    style_.depth = std::clamp(style_.depth + below(3) - 1, 0, 6);
    std::u32string line;
    for (int d = 0; d < style_.depth; ++d) line += style_.indent_unit;
    const int target = static_cast<int>(line.size()) + 4 + heavy(90);
    static constexpr const char32_t* kJoins[] = {U" ", U" ", U" ", U"_", U".", U"(", U", ",
                                                 U" = ", U" + ", U"->", U"::", U" < "};
    line += word(script);
    while (static_cast<int>(line.size()) < target) {
      line += kJoins[below(static_cast<int>(std::size(kJoins)))];
      line += word(script);
      if (below(5) == 0) line.push_back(U')');
    }
    line += below(4) == 0 ? U" {" : U";";
    return line;
  }

  std::u32string line() {
    if (style_.repeated_percent > 0 && percent(style_.repeated_percent)) {
      return repeated_line();
    }
    const Script script = percent(style_.other_percent) ? style_.other_script : Script::kLatin;
    return percent(style_.code_percent) ? code_line(script) : prose_line(script);
  }

  // --- encoding ---

  static void append(char32_t c, std::string& out) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  // Every character drawn here lies in the Basic Multilingual Plane.
  static void append(char32_t c, std::u16string& out) { out.push_back(static_cast<char16_t>(c)); }

  // Whether `text[at]` continues a character begun before it: a cut there
  // would split a UTF-8 sequence.
  static bool inside_character(const Text& text, std::size_t at) {
    if constexpr (sizeof(Element) == 1) {
      return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    } else {
      return false;
    }
  }
  static std::size_t character_start_at_or_after(const Text& text, std::size_t at) {
    while (inside_character(text, at)) ++at;
    return std::min(at, text.size());
  }

  // Fresh text of about `length` elements: whole lines, each ending in a
  // new line, and cut to `length` at a character's start unless
  // `whole_lines`.
  Text fresh_text(int length, bool whole_lines) {
    Text text;
    while (static_cast<int>(text.size()) < length) {
      for (const char32_t c : line()) append(c, text);
      append(U'\n', text);
    }
    if (!whole_lines) {
      std::size_t end = static_cast<std::size_t>(length);
      while (end > 0 && inside_character(text, end)) --end;
      text.resize(end);
    }
    return text;
  }

  // --- hunks ---

  static constexpr int kShortestLineRun = 64;

  struct Hunk {
    std::size_t at;
    std::size_t deleted;
    Text inserted;
  };

  // The start of the line that holds `at`, and the end of the line that
  // holds `at`, past its new line.
  static std::size_t line_start(const Text& text, std::size_t at) {
    while (at > 0 && text[at - 1] != static_cast<Element>('\n')) --at;
    return at;
  }
  static std::size_t line_end(const Text& text, std::size_t at) {
    while (at < text.size() && text[at] != static_cast<Element>('\n')) ++at;
    return std::min(at + 1, text.size());
  }

  void apply_hunks(RevisionPair<Text>& pair, const RevisionShape& shape) {
    const Text& base = pair.base;
    const double least = std::max(shape.least_change, 1e-6);
    const double most = std::max(shape.most_change, least);
    const double share = least * std::pow(most / least, uniform());
    const int target = std::max(1, static_cast<int>(share * static_cast<double>(base.size())));
    // How long a run may be, whether hunks mostly insert or delete, and
    // how many keep to whole lines, for the whole pair. Runs are short
    // enough for about `spread` hunks at least, 4 to 400, so that the
    // hunks lie over much of the text rather than in one place, whose
    // pair the common ends would cut down to that place.
    const int spread = 3 + heavy(400);
    const int longest_runs[] = {16, 256, 4096};
    const int longest_run = std::min(longest_runs[below(3)], std::max(1, 2 * target / spread));
    const int insert_only_percent = 5 + below(35);
    const int delete_only_percent = 5 + below(35);
    const int line_percent = below(101);
    std::vector<Hunk> hunks;
    for (int planned = 0; planned < target;) {
      const int most_run = std::min(longest_run, target - planned);
      std::size_t at = static_cast<std::size_t>(below(static_cast<int>(base.size()) + 1));
      int deleted = heavy(most_run);
      int inserted = heavy(most_run);
      if (percent(insert_only_percent)) {
        deleted = 0;
      } else if (percent(delete_only_percent)) {
        inserted = 0;
      }
      Hunk hunk;
      // A hunk of whole lines takes a line at least: only where runs may
      // be as long.
      if (most_run >= kShortestLineRun && percent(line_percent)) {
        at = line_start(base, at);
        hunk.deleted =
            deleted == 0 ? 0 : line_end(base, std::min(at + deleted, base.size()) - 1) - at;
        if (inserted > 0) hunk.inserted = fresh_text(inserted, true);
      } else {
        at = character_start_at_or_after(base, at);
        const std::size_t end = character_start_at_or_after(base, at + deleted);
        hunk.deleted = end - at;
        if (inserted > 0) hunk.inserted = fresh_text(inserted, false);
      }
      hunk.at = at;
      // Whole lines may take more than was drawn: the share counts what
      // the hunk takes.
      planned += static_cast<int>(std::max({hunk.deleted, hunk.inserted.size(), std::size_t{1}}));
      hunks.push_back(std::move(hunk));
    }
    std::sort(hunks.begin(), hunks.end(),
              [](const Hunk& a, const Hunk& b) { return a.at < b.at; });
    // Hunks that would overlap start where the one before ends.
    std::size_t done = 0;
    std::size_t deleted_in_all = 0;
    std::size_t inserted_in_all = 0;
    for (Hunk& hunk : hunks) {
      const std::size_t end = std::min(hunk.at + hunk.deleted, base.size());
      hunk.at = std::max(hunk.at, done);
      hunk.deleted = end > hunk.at ? end - hunk.at : 0;
      pair.revision.append(base, done, hunk.at - done);
      pair.revision += hunk.inserted;
      done = hunk.at + hunk.deleted;
      pair.most_distance += static_cast<int>(std::max(hunk.deleted, hunk.inserted.size()));
      deleted_in_all += hunk.deleted;
      inserted_in_all += hunk.inserted.size();
    }
    pair.revision.append(base, done, base.size() - done);
    pair.hunks = static_cast<int>(hunks.size());
    pair.description += ", " + std::to_string(pair.hunks) + " hunks of up to " +
                        std::to_string(longest_run) + ", " + std::to_string(deleted_in_all) +
                        " deleted, " + std::to_string(inserted_in_all) + " inserted, " +
                        std::to_string(base.size()) + " to " +
                        std::to_string(pair.revision.size());
  }

  std::mt19937 random_;
  std::vector<std::u32string> latin_;
  std::vector<std::u32string> cyrillic_;
  std::vector<std::u32string> cjk_;
  Style style_;
};

}  // namespace sorvane_test
