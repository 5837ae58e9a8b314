// Field readers and the .dai profile lookup.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/link/library_fixture.h"

namespace {

namespace fs = std::filesystem;

using Reader = void (*)(char*, int16_t);

// One call: `input` goes in (with `field`), the buffer's text comes out.
struct Call {
  // An empty input asks the reader for the next field of the line it stored earlier; a non-empty
  // one with field 0 stores a new line and comes back unchanged.
  const char* input;
  int16_t field;
  const char* expected;
};

// Runs the calls in order because the reader keeps its stored line between calls, so each row
// depends on the rows before it; an input and its terminator must fit in 256 bytes.
void RunCalls(Reader reader, const std::vector<Call>& calls) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // A fresh zeroed buffer per call, so any text seen afterwards was written by the reader and
    // not left over from the previous row.
    char buffer[256] = {};
    std::strcpy(buffer, calls[i].input);
    reader(buffer, calls[i].field);
    EXPECT_STREQ(buffer, calls[i].expected) << "call " << i << " input '" << calls[i].input << "'";
  }
}

// Blanks separate fields and are skipped before the first, so "  A B C" gives A, B, C and then
// empty text; two blanks in a row give an empty field, and a comma is ordinary text, so "x,y z"
// yields "x,y".
TEST(FieldReaders, SpaceReader) {
  RunCalls(ReadSpaceTxt, {
                             {"  A B C", 0, "A B C"},
                             {"", 0, "A"},
                             {"", 5, "B"},  // any field number with an empty text takes the next
                             {"", 0, "C"},
                             {"", 0, ""},
                             {"", 0, ""},
                             {"A  B", 0, "A  B"},
                             {"", 0, "A"},
                             {"", 0, ""},  // two blanks: an empty field
                             {"", 0, "B"},
                             {" \t\r\n ", 0, ""},
                             {"", 0, ""},
                             {"x,y z", 0, "x,y z"},
                             {"", 0, "x,y"},
                         });
}

// A field that opens and closes with a double quote comes back without its quotes and with its
// inner commas; an opening quote with no closing one, or a field of just two quote characters, is
// read as plain text. Blanks are ordinary text here.
TEST(FieldReaders, CommaReaderTakesQuotedFieldsWhole) {
  RunCalls(ReadCommaTxt, {
                             {"\"x,y\",z", 0, "\"x,y\",z"},
                             {"", 0, "x,y"},
                             {"", 0, "z"},
                             {"", 0, ""},
                             {"a,\"b,c\"", 0, "a,\"b,c\""},
                             {"", 0, "a"},
                             {"", 0, "b,c"},  // closing quote last: the line is used up
                             {"", 0, ""},
                             {"\"open,end", 0, "\"open,end"},
                             {"", 0, "\"open"},  // no closing quote: plain fields
                             {"", 0, "end"},
                             {"\"\"", 0, "\"\""},
                             {"", 0, "\"\""},  // two characters only: not a quoted field
                             {"a b,c", 0, "a b,c"},
                             {"", 0, "a b"},
                         });
}

// Interleaved calls show the two readers hold separate stored lines: the comma reader's line does
// not replace the space reader's.
TEST(FieldReaders, EachReaderKeepsItsOwnLine) {
  RunCalls(ReadSpaceTxt, {{"s1 s2", 0, "s1 s2"}});
  RunCalls(ReadCommaTxt, {{"c1,c2", 0, "c1,c2"}});
  RunCalls(ReadSpaceTxt, {{"", 0, "s1"}});
  RunCalls(ReadCommaTxt, {{"", 0, "c1"}});
}

// A non-empty text with a non-zero field number ignores the text and takes the n-th field counted
// from the current position: from "A B C D E", 2 gives B, then 1 gives C, and -1 gives nothing
// without moving, so the next call still gets D.
TEST(FieldReaders, FieldNumberWithATextSelectsFromTheStoredLine) {
  RunCalls(ReadSpaceTxt, {
                             {"A B C D E", 0, "A B C D E"},
                             {"ignored", 2, "B"},
                             {"ignored", 1, "C"},
                             {"ignored", -1, ""},  // takes nothing
                             {"", 0, "D"},
                             {"ignored", 9, ""},
                         });
  RunCalls(ReadCommaTxt, {
                             {"1,\"2,3\",4", 0, "1,\"2,3\",4"},
                             {"x", 2, "2,3"},
                             {"", 0, "4"},
                         });
}

// A null text must be returned from without touching memory, whatever the field number.
TEST(FieldReaders, NullTextDoesNothing) {
  ReadSpaceTxt(nullptr, 0);
  ReadCommaTxt(nullptr, 3);
}

// Gives each test a private directory with two subdirectories of .dai files and points the library
// at them; in the cases below selector 0 reads first/Message.dai, 1 second/Monitor.dai, 2
// second/IOConfig.dai and 3 first/SysConfig.dai.
class TranslateTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "kolvane-dai-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "first");
    fs::create_directories(root_ / "second");
    Write("first/Message.dai", "[Alarm]\nE01 = 过流\n");
    Write("second/Monitor.dai", "[Speed]\nUnit=rpm\n");
    Write("second/IOConfig.dai", "[Input]\nX1=\"enable\"\n");
    Write("first/SysConfig.dai", "[System]\nLanguage=zh\n");
    // The trailing slash is needed because the directory is joined to the file name as a plain
    // prefix, as DirectoryIsAPlainPrefix shows.
    const std::string first = (root_ / "first").string() + "/";
    const std::string second = (root_ / "second").string() + "/";
    SetPath(first.c_str(), second.c_str());
  }
  void TearDown() override {
    // Clearing the paths before removing the directory keeps later tests from looking files up in
    // a directory that no longer exists.
    SetPath("", "");
    fs::remove_all(root_);
    LibraryTest::TearDown();
  }
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(root_ / name, std::ios::binary) << content;
  }
  // The section name goes in through the buffer and the value comes back in it; 512 bytes is the
  // size LongValuesAreCutToTheBuffer relies on.
  static std::string Lookup(const char* section, const char* key, int16_t selector) {
    char buffer[512] = {};
    std::strcpy(buffer, section);
    Translate(buffer, key, selector);
    return buffer;
  }
  fs::path root_;
};

TEST_F(TranslateTest, SelectorPicksFileAndDirectory) {
  struct Case {
    const char* section;
    const char* key;
    int16_t selector;
    const char* expected;
  };
  // Names match ignoring case, and the quotes around X1's value are stripped; a selector outside 0
  // to 3, a missing key or an empty section gives empty text.
  const Case cases[] = {
      {"Alarm", "E01", 0, "过流"},  {"speed", "UNIT", 1, "rpm"},
      {"Input", "X1", 2, "enable"}, {"System", "Language", 3, "zh"},
      {"Speed", "Unit", 0, ""},  // Monitor.dai's key is not in Message.dai
      {"Alarm", "E01", 4, ""},      {"Alarm", "E01", -1, ""},
      {"Alarm", "E99", 0, ""},      {"", "E01", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lookup(c.section, c.key, c.selector), c.expected) << c.section << "/" << c.key;
  }
}

TEST_F(TranslateTest, DirectoryIsAPlainPrefix) {
  Write("first.Message.dai", "[Alarm]\nE01=prefix\n");
  const std::string prefix = (root_ / "first.").string();
  // With this prefix Message.dai is looked up as "first.Message.dai"; the null second directory
  // leaves selector 1 with nothing to read.
  SetPath(prefix.c_str(), nullptr);
  EXPECT_EQ(Lookup("Alarm", "E01", 0), "prefix");
  EXPECT_EQ(Lookup("Speed", "Unit", 1), "");  // second directory now empty
}

// At most 512 bytes are written, 511 characters and a terminator, so the 88 bytes past them keep
// their Z. The wide value stops at 510 bytes, 170 whole three-byte characters, because a 171st
// would need bytes 510 to 512.
TEST_F(TranslateTest, LongValuesAreCutToTheBuffer) {
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "流";  // 3 bytes each
  Write("first/Message.dai", "[Long]\nAscii=" + std::string(600, 'a') + "\nWide=" + wide + "\n");

  std::vector<char> buffer(600, 'Z');
  std::strcpy(buffer.data(), "Long");
  Translate(buffer.data(), "Ascii", 0);
  EXPECT_EQ(std::strlen(buffer.data()), 511u);
  EXPECT_EQ(std::string(buffer.begin() + 512, buffer.end()), std::string(88, 'Z'));

  std::strcpy(buffer.data(), "Long");
  Translate(buffer.data(), "Wide", 0);
  EXPECT_EQ(std::string(buffer.data()), wide.substr(0, 510));  // no character cut in half
}

// A null key empties the buffer, a null buffer is ignored, a section without a terminator in its
// 512 bytes gives empty text, and with both directories cleared nothing is found.
TEST_F(TranslateTest, BadArgumentsGiveEmptyText) {
  char buffer[512];
  std::strcpy(buffer, "Alarm");
  Translate(buffer, nullptr, 0);
  EXPECT_STREQ(buffer, "");
  Translate(nullptr, "E01", 0);
  // A section name that fills the whole buffer without a terminator is read no further.
  std::memset(buffer, 'S', sizeof buffer);
  Translate(buffer, "E01", 0);
  EXPECT_STREQ(buffer, "");
  SetPath(nullptr, nullptr);
  std::strcpy(buffer, "Alarm");
  Translate(buffer, "E01", 0);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
