// Profile files (sectioned key=value text files in CP932) with the platform's
// semantics, addressed by DOS path; a bare file name means the Windows directory.
//
// Texts passed in and out are UTF-8; the files are CP932. Sizes and counts are in
// CP932 bytes, as the platform counts them. A write changes only the line it must
// change and replaces the file atomically; parsed files are cached and validated on
// every call by the file's identity, size and modification time.
#pragma once

#include <string>

struct stat;

namespace profile {

// GetPrivateProfileString. key == nullptr lists the section's keys, each followed by
// NUL. out receives the result (without the terminating NUL); the result is cut to
// size - 1 bytes, never half a character. Returns the number of bytes copied.
int GetPrivateProfileString(const char* section, const char* key, const char* def, std::string& out, int size,
                            const std::string& file);

// WritePrivateProfileString. value == nullptr removes the key; key == nullptr removes
// the section. Returns non-zero on success, 0 on failure (the file is left as it was).
int WritePrivateProfileString(const char* section, const char* key, const char* value, const std::string& file);

// The same on the machine's WIN.INI.
int GetProfileString(const char* section, const char* key, const char* def, std::string& out, int size);
int WriteProfileString(const char* section, const char* key, const char* value);

// The same on a host path (for files outside the DOS drives, such as MACHINE.INI).
int GetHostProfileString(const char* section, const char* key, const char* def, std::string& out, int size,
                         const std::string& hostFile);
int WriteHostProfileString(const char* section, const char* key, const char* value, const std::string& hostFile);

// GetHostProfileString on a file whose status the caller has just taken (as
// dosfs::ToHost passes it on): st is that status, nullptr when the file is not there.
// The cache is checked against it instead of looking at the file once more.
int GetHostProfileString(const char* section, const char* key, const char* def, std::string& out, int size,
                         const std::string& hostFile, const struct stat* st);

// Drops every cached file (tests).
void ClearCache();

}  // namespace profile
