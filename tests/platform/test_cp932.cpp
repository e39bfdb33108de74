#include <gtest/gtest.h>

#include "platform/cp932.h"

namespace {

std::string Sjis(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

struct MapCase {
  const char* utf8;
  std::string sjis;
};

TEST(Cp932, MicrosoftMappingBothWays) {
  const MapCase cases[] = {
      {"～", Sjis({0x81, 0x60})},        // FULLWIDTH TILDE, not WAVE DASH
      {"①", Sjis({0x87, 0x40})},        // NEC special character
      {"ｱ", Sjis({0xB1})},               // half-width katakana: one byte
      {"ﾟ", Sjis({0xDF})},
      {"表", Sjis({0x95, 0x5C})},        // second byte is "\"
      {"ソ", Sjis({0x83, 0x5C})},
      {"ミ", Sjis({0x83, 0x7E})},
      {"ア", Sjis({0x83, 0x41})},
      {"ABC.TXT", "ABC.TXT"},
      {"－", Sjis({0x81, 0x7C})},        // FULLWIDTH HYPHEN-MINUS
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(cp932::FromUtf8(c.utf8, out)) << c.utf8;
    EXPECT_EQ(out, c.sjis) << c.utf8;
    std::string back;
    ASSERT_TRUE(cp932::ToUtf8(c.sjis, back)) << c.utf8;
    EXPECT_EQ(back, c.utf8);
  }
}

TEST(Cp932, InvalidInputIsReportedNotReplaced) {
  std::string out = "x";
  EXPECT_FALSE(cp932::ToUtf8(Sjis({0x81}), out));          // lead byte without second byte
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(cp932::ToUtf8(Sjis({0x81, 0x20}), out));    // invalid second byte
  EXPECT_FALSE(cp932::FromUtf8("\xE3\x81", out));           // truncated UTF-8
  EXPECT_FALSE(cp932::FromUtf8("😀", out));                 // not in CP932
  EXPECT_FALSE(cp932::FromUtf8("\xC3\xA9t\xC3\xA9", out) && out == "?t?");  // é: not silently "?"
}

TEST(Cp932, LossyDecodingMarksOnlyTheBadBytes) {
  std::string s = "A" + Sjis({0x95, 0x5C}) + Sjis({0xFF}) + "B";
  EXPECT_EQ(cp932::ToUtf8Lossy(s), "A表\xEF\xBF\xBD" "B");
  // A first byte without a possible second byte is bad alone: the byte after it (a line
  // end, a blank, the NUL ending a key of a key list) is kept.
  const std::string R = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {Sjis({0x81, 0x0D, 0x0A}), R + "\r\n"},
      {Sjis({0xEB, 0x00, 0x41}), R + std::string(1, '\0') + "A"},
      {Sjis({0x95, 0x20, 0x78}), R + " x"},
      {Sjis({0x95, 0x7F, 0x95, 0x5C}), R + "\x7F表"},
      {Sjis({0x85, 0x40, 0x41}), R + "A"},  // a pair that maps to nothing is one bad character
      {Sjis({0x95}), R},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(cp932::ToUtf8Lossy(bytes), text);
}

TEST(Cp932, ByteLengthCountsCp932Bytes) {
  EXPECT_EQ(cp932::ByteLength(""), 0u);
  EXPECT_EQ(cp932::ByteLength("README.TXT"), 10u);
  EXPECT_EQ(cp932::ByteLength("お知らせ"), 8u);
  EXPECT_EQ(cp932::ByteLength("ﾌｫﾙﾍﾞｲﾝLite"), 11u);
  EXPECT_EQ(cp932::ByteLength("見積書 1995"), 11u);
}

TEST(Cp932, CutNeverSplitsADoubleByteCharacter) {
  std::string s;
  ASSERT_TRUE(cp932::FromUtf8("ab表ソｱ", s));  // a b 95 5C 83 5C B1
  struct {
    size_t n;
    const char* expect;
  } cases[] = {{0, ""}, {1, "a"}, {2, "ab"}, {3, "ab"}, {4, "ab表"}, {5, "ab表"}, {6, "ab表ソ"}, {7, "ab表ソｱ"}, {99, "ab表ソｱ"}};
  for (const auto& c : cases) {
    std::string cut = cp932::CutBytes(s, c.n);
    std::string u;
    ASSERT_TRUE(cp932::ToUtf8(cut, u)) << c.n;
    EXPECT_EQ(u, c.expect) << c.n;
    EXPECT_EQ(cp932::CutUtf8("ab表ソｱ", c.n), c.expect) << c.n;
  }
}

TEST(Cp932, CaseFoldingNeverTouchesSecondBytes) {
  // ソ = 83 5C, ム = 83 80; 83 61..83 7A are katakana whose second byte is a lower-case letter.
  std::string katakana = Sjis({0x83, 0x61, 0x83, 0x7A});  // ャ ヺ-range: second bytes 'a' and 'z'
  EXPECT_EQ(cp932::ToUpper(katakana), katakana);
  EXPECT_EQ(cp932::ToUpper("abc" + katakana + "xyz"), "ABC" + katakana + "XYZ");
  std::string upperSecond = Sjis({0x83, 0x41, 0x83, 0x5A});  // second bytes 'A' and 'Z'
  EXPECT_FALSE(cp932::EqualNoCase(katakana, upperSecond));
  EXPECT_TRUE(cp932::EqualNoCase("readme.txt", "README.TXT"));
  EXPECT_TRUE(cp932::EqualNoCase("c:\\work" + katakana, "C:\\WORK" + katakana));
  EXPECT_LT(cp932::CompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(cp932::CompareNoCase("b", "A"), 0);
  EXPECT_LT(cp932::CompareNoCase("AB", "abc"), 0);
}

TEST(Cp932, ByteLengthIsTheLengthOfTheConversion) {
  // Every character of the Basic Multilingual Plane that converts: the counted length
  // is the converted one (U+00A5 and U+203E convert to single bytes).
  for (char32_t c = 0x20; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string utf8;
    if (c < 0x80) {
      utf8 = static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
    std::string sjis;
    if (!cp932::FromUtf8(utf8, sjis)) continue;
    ASSERT_EQ(cp932::ByteLength(utf8), sjis.size()) << std::hex << static_cast<unsigned>(c);
  }
  const std::string text = "¥100‾ｱ表¥";
  std::string sjis;
  ASSERT_TRUE(cp932::FromUtf8(text, sjis));
  EXPECT_EQ(cp932::ByteLength(text), sjis.size());
  EXPECT_EQ(cp932::CutUtf8(text, 4), "¥100");
  EXPECT_EQ(cp932::CutUtf8(text, 5), "¥100‾");
}

TEST(Cp932, CharactersTakenToThePlatformsForms) {
  // Intended: text written here reads on the platform as the same characters.
  const MapCase cases[] = {
      {"¥", Sjis({0x5C})},        {"‾", Sjis({0x7E})},        {"〜", Sjis({0x81, 0x60})},
      {"—", Sjis({0x81, 0x5C})},  {"‖", Sjis({0x81, 0x61})},  {"−", Sjis({0x81, 0x7C})},
      {"¢", Sjis({0x81, 0x91})},  {"£", Sjis({0x81, 0x92})},  {"¬", Sjis({0x81, 0xCA})},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(cp932::FromUtf8(c.utf8, out)) << c.utf8;
    EXPECT_EQ(out, c.sjis) << c.utf8;
    EXPECT_EQ(cp932::ByteLength(c.utf8), c.sjis.size()) << c.utf8;
  }
}

TEST(Cp932, LettersAfterASecondByteInTheLeadByteRangeFold) {
  // 字 = 8E 9A: its second byte 9A is also a lead byte, and must not start a character.
  const std::string ji = Sjis({0x8E, 0x9A});
  EXPECT_TRUE(cp932::EqualNoCase(ji + "a", ji + "A"));
  EXPECT_EQ(cp932::ToUpper(ji + "a" + ji + "b"), ji + "A" + ji + "B");
  EXPECT_LT(cp932::CompareNoCase(ji + "a", ji + "B"), 0);  // the sort folds the letter after 字
  EXPECT_GT(cp932::CompareNoCase(ji + "c", ji + "B"), 0);
  EXPECT_FALSE(cp932::EqualNoCase(ji + "a", ji + "b"));
}

TEST(Cp932, LeadBytes) {
  for (int b : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(cp932::IsLeadByte(static_cast<unsigned char>(b))) << b;
  for (int b : {0x00, 0x41, 0x80, 0xA0, 0xB1, 0xDF, 0xFD, 0xFF}) EXPECT_FALSE(cp932::IsLeadByte(static_cast<unsigned char>(b))) << b;
}

}  // namespace
