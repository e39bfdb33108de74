// Unpacking LZH archives into the work area through the archive library LHA.DLL, and
// the main window's command "ファイルの解凍" in front of it.
//
// The library is loaded at run time from <system directory>\LHA.DLL (app/archivelib.h);
// nothing links against it.
#pragma once

#include <chrono>
#include <string>

namespace app {
class frmMDI;
}

namespace workarea {

inline constexpr const char* kExtractFailed = "解凍に失敗しました。";
inline constexpr const char* kNotAnArchive = "ファイルが違います。圧縮ファイルを指定して下さい。";

// Size of the output buffer handed to the library; the program does not read it.
inline constexpr int kOutputBufferSize = 4096;

// Unpacks one archive (a DOS path) into the work-area directory and shows the work-area
// window with the archive path as caption; an open work-area window is brought forward
// and lists the unpacked files at once. Reports every failure itself: the library's
// messages when it is missing or of another version, "解凍に失敗しました。" when it
// fails or stays busy longer than the wait allows (the window is then not touched).
void ExtractArchive(const std::string& archivePath);

// How long ExtractArchive waits, letting other work run, while the library reports that
// it is busy (with another program's extraction) before it gives up. 30 seconds unless
// changed (tests).
std::chrono::milliseconds BusyWaitLimit();
void SetBusyWaitLimit(std::chrono::milliseconds limit);

// True when the last three characters of a file name, upper-cased, are "LZH".
bool IsArchiveName(const std::string& name);

// The front end: the current entry of the active child window is unpacked when its name
// ends in LZH (any case); any other name gets "ファイルが違います。圧縮ファイルを指定して下さい。".
// Without an active child window it does nothing.
void mnuKaitou();

// Gives the main window's extraction command its work.
void InstallWorkAreaCommands(app::frmMDI& main);

}  // namespace workarea
