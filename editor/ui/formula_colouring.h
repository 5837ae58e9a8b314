#pragma once
// Recognises the coloured runs of a formula line: comments, quoted text, numbers, keywords and
// constants. No window code here, so the rules are tested on plain text.

#include <string>
#include <string_view>
#include <vector>

namespace qlx::editor {

enum class RunKind { Comment, Quoted, Number, Keyword, Constant };

struct ColourRun {
  int start = 0;  // first character of the run
  int end = 0;    // one past the last character
  RunKind kind = RunKind::Comment;
};

// A recognised word that the editor replaces by its spelling in the word list.
struct WordRewrite {
  int start = 0;
  std::string spelling;  // same length as the word it replaces
};

struct ScanResult {
  std::vector<ColourRun> runs;  // in text order, never overlapping
  std::vector<WordRewrite> rewrites;
};

class FormulaSyntax {
 public:
  FormulaSyntax();

  // Blank-separated word lists; a lookup of " word " then only finds whole words.
  void SetKeywords(std::string_view words);
  void SetConstants(std::string_view words);
  void SetCaseSensitive(bool on) { caseSensitive_ = on; }
  void SetChangeCase(bool on) { changeCase_ = on; }
  void SetCommentChars(char first, char second) {
    comment_[0] = first;
    comment_[1] = second;
  }
  void SetCommentKeyword(std::string_view word) { commentKeyword_ = word; }
  void SetStringDelimiters(std::string_view chars) { delimiters_ = chars; }

  // Scans text (one char per editor character; anything outside ASCII should be passed as a
  // character that none of the rules picks up, such as 0x7f).
  ScanResult Scan(std::string_view text) const;

  // The word's spelling in the list, or empty when it is not listed.
  std::string KeywordSpelling(std::string_view word) const;
  std::string ConstantSpelling(std::string_view word) const;

 private:
  std::string Lookup(std::string_view word, const std::string& list,
                     const std::string& lowerList) const;
  int LineEnd(std::string_view text, int from) const;

  bool caseSensitive_ = false;
  bool changeCase_ = true;
  char comment_[2] = {'\x01', '\0'};
  std::string commentKeyword_;
  std::string delimiters_ = "\"";
  std::string keywords_, keywordsLower_;
  std::string constants_, constantsLower_;
};

// The language of the function page: its function names and its two constants.
FormulaSyntax MakeFormulaSyntax();

// Keyword list of the function page, one blank before and after every word.
extern const char* const kFormulaKeywords;
extern const char* const kFormulaConstants;

}  // namespace qlx::editor
