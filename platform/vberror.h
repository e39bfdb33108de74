// The platform's run-time error numbers and their Japanese texts, and the mapping
// from host failures (errno) to those numbers.
#pragma once

#include <string>

namespace vberror {

enum : int {
  kNone = 0,
  kIllegalCall = 5,        // 無効なプロシージャ呼び出し
  kOutOfMemory = 7,
  kUserInterrupt = 18,     // ユーザーによる割り込み (a copy the user stopped)
  kBadFileName = 52,       // ファイル名または番号が不正です
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIO = 57,
  kFileExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kRenameAcrossDrives = 74,
  kPathFileAccess = 75,
  kPathNotFound = 76,
  // Dynamic data exchange (the conversation endpoint, ui/ddelink.h).
  kDdeNoApplication = 282,  // no application answered the opening of a conversation
  kDdeRefused = 285,        // the other application refused the command or request
  kDdeTimeout = 286,        // no answer within the time-out
  kDdeNoChannel = 293,      // an operation without an open conversation
  kDdeBadTopic = 297,       // the link mode cannot be set: the topic is not "application|topic"
  kInvalidPropertyValue = 380,
};

// The platform's Japanese text for an error number ("ファイルが見つかりません。" for 53).
// Unknown numbers get a generic text that names the number.
std::string Text(int number);

// Host errno -> error number, for a file operation (open, copy, delete, rename).
// ENOENT gives 53 unless directoryMissing is true (a directory on the way is gone: 76).
int FromErrno(int err, bool directoryMissing = false);

}  // namespace vberror
