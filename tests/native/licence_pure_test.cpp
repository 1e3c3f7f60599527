/*
 * Checks the licence agreement text: that it holds only printable ASCII with CR LF pairs as its
 * sole line breaks, and that its sixteen lines follow a fixed layout of notice, rule, headings,
 * blank lines and long single-line paragraphs.
 */
#include "ui/licence_pure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Splits at each CR LF and always keeps the piece after the last break, so n breaks give n + 1
// lines, and a text ending in CR LF would give an empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

TEST(LicenseAgreementText, IsPlainAsciiWithOnlyCrLfBreaks) {
  const std::string text = LicenseAgreementText;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    SCOPED_TRACE(i);
    ASSERT_LE(c, 126);
    ASSERT_NE(c, '\t');
    if (c == '\r') {
      ASSERT_EQ(text[i + 1], '\n');
    } else if (c == '\n') {
      ASSERT_EQ(text[i - 1], '\r');
    } else {
      ASSERT_GE(c, 32);
    }
  }
  // A final CR LF would leave an empty seventeenth line in Lines and break the count below.
  EXPECT_NE(text.substr(text.size() - 2), "\r\n");
}

TEST(LicenseAgreementText, HasTheSixteenLinesInOrder) {
  const std::vector<std::string> lines = Lines(LicenseAgreementText);
  ASSERT_EQ(lines.size(), 16u);  // 15 breaks
  for (int empty : {1, 3, 5, 7, 10, 13}) EXPECT_EQ(lines[empty], "") << "line " << empty + 1;
  // Line 1: the notice, in capitals.
  EXPECT_NE(lines[0].find("READ"), std::string::npos);
  for (char c : lines[0]) EXPECT_FALSE(c >= 'a' && c <= 'z') << lines[0];
  EXPECT_EQ(lines[2], std::string(69, '-'));
  EXPECT_NE(lines[4].find("LICENSE AGREEMENT"), std::string::npos);
  EXPECT_NE(lines[6].find("Halverdane"), std::string::npos);  // the parties
  EXPECT_EQ(lines[8], "1. GRANT OF LICENSE");
  EXPECT_EQ(lines[11], "2. COPYRIGHTS AND TRADEMARKS");
  EXPECT_EQ(lines[14], "3. LIMITED WARRANTY");
  for (int body : {6, 9, 12, 15}) EXPECT_GT(lines[body].size(), 400u) << "line " << body + 1;
  EXPECT_GT(lines[15].size(), 1000u);  // paragraphs are single lines, however long
}

}  // namespace
