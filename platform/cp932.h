// Code page 932 (Shift JIS, Microsoft mapping) at the edges of the program.
//
// Inside the program every text is UTF-8. Profile files, file contents shown by the
// viewer and names inside archives are CP932. Wherever a limit counts characters of
// the platform's multi-byte text it counts CP932 bytes, and a cut never splits a
// double-byte character.
#pragma once

#include <string>
#include <string_view>

namespace cp932 {

// True when b is the first byte of a double-byte character (81..9F, E0..FC).
bool IsLeadByte(unsigned char b);

// UTF-8 -> CP932. Returns false (out is cleared) when the text is not valid UTF-8
// or holds a character that CP932 cannot represent.
bool FromUtf8(std::string_view utf8, std::string& out);

// CP932 -> UTF-8. Returns false (out is cleared) when the bytes are not valid CP932.
bool ToUtf8(std::string_view sjis, std::string& out);

// CP932 -> UTF-8 that never fails: every byte sequence that is not valid CP932 becomes
// U+FFFD. For showing stored text that another program may have damaged.
std::string ToUtf8Lossy(std::string_view sjis);

// UTF-8 -> CP932 that never fails: unrepresentable characters become "?".
std::string FromUtf8Lossy(std::string_view utf8);

// Number of bytes the UTF-8 text takes in CP932 (an unrepresentable character counts 2).
size_t ByteLength(std::string_view utf8);

// Length of the longest prefix of CP932 bytes of at most n bytes that does not end in
// the middle of a double-byte character.
size_t CutLength(std::string_view sjis, size_t n);

// The longest prefix of the CP932 bytes of at most n bytes, never half a character.
std::string CutBytes(std::string_view sjis, size_t n);

// The longest prefix of a UTF-8 text whose CP932 form has at most n bytes.
std::string CutUtf8(std::string_view utf8, size_t n);

// Upper-cases ASCII letters of CP932 bytes; second bytes of double-byte characters
// are never touched.
std::string ToUpper(std::string_view sjis);

// Compares CP932 bytes without regard to ASCII letter case, never folding a second
// byte. Result <0, 0, >0 like strcmp (bytes compared unsigned).
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualNoCase(std::string_view a, std::string_view b);

// The same for UTF-8 texts (ASCII letters fold; every other character compares by its
// bytes, which for UTF-8 never confuses a letter with part of a multi-byte character).
std::string ToUpperUtf8(std::string_view utf8);
int CompareNoCaseUtf8(std::string_view a, std::string_view b);
bool EqualNoCaseUtf8(std::string_view a, std::string_view b);

}  // namespace cp932
