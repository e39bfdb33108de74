// A small writer of LZH archives whose files are stored (-lh0-), with level 0, 1 and 2
// headers, for archives no archiver would make: hostile names, names in any bytes,
// links and devices, wrong CRCs.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct LzhEntry {
  // The stored name as raw bytes. Level 0 and 1: the header's name field, a whole path
  // ("DIR\FILE.TXT"). Level 2: the file-name extended header.
  std::string name;
  std::string data;
  int level = 0;
  std::string method = "-lh0-";  // "-lhd-" for a directory or a link
  // Level 1 and 2: the directory extended header (raw bytes, each component followed
  // by 0xFF) when not empty.
  std::string dir = "";
  char os = 'M';       // level 1 and 2
  int unixMode = -1;   // level 1 and 2: a Unix permission header when >= 0
  int codePage = 0;    // level 1 and 2: a code-page header when not 0
  std::string utf16Name = "";  // level 1 and 2: a UTF-16LE file-name header when not empty
  bool badCrc = false;    // store a CRC that the data does not have
  // Level 1: a file-name extended header with these bytes when not empty (the name field
  // of the header keeps name).
  std::string extName = "";
  // The original size the header declares (-1: the data's size); the CRC is that of the
  // data's first bytes up to that size.
  long long length = -1;
};

// The archive's bytes: the entries, then the end mark (a zero byte) unless endMark is false.
std::string LzhArchive(const std::vector<LzhEntry>& entries, bool endMark = true);

// CRC-16 of LZH archives (polynomial 0xA001, reflected, start 0).
unsigned LzhCrc16(const std::string& data);

}  // namespace testsupport
