// The conversation with Program Manager: how a conversation is opened and closed on an
// endpoint (ui/ddelink.h), and the creation of a program group through the main
// window's endpoint Label1.
//
// Every exchange is a conversation of its own: OpenProgmanLink with the item that will
// be requested (kNoItem when only commands follow), one request or the commands in
// order, CloseProgmanLink. No conversation stays open between user actions.
#pragma once

#include <string>

namespace ui {
class DdeLink;
}

namespace pm {

// Application and topic of every conversation.
inline constexpr const char* kProgmanTopic = "ProgMan|Progman";
// The item text that stands for none.
inline constexpr const char* kNoItem = "No Item";
// Answer time-outs, in tenths of a second: while open, and set just before closing.
inline constexpr int kOpenTimeout = 200;
inline constexpr int kCloseTimeout = 50;
// Times pending window messages run while a conversation opens.
inline constexpr int kOpenPumps = 10;

// Opens a conversation on the endpoint: the topic, the item (unless kNoItem), manual
// link mode (this opens it), pending messages ten times, then the time-out of 200.
// Returns 0, or the platform's error number of the step that failed; the steps after
// it are not done then.
int OpenProgmanLink(ui::DdeLink& link, const std::string& item);

// Ends the conversation: time-out 50, then link mode none; errors are ignored.
void CloseProgmanLink(ui::DdeLink& link);

// Sends one or more commands in order over an open conversation; stops at the first
// that fails and returns its error number (0 when all were carried out).
int ExecuteAll(ui::DdeLink& link, std::initializer_list<std::string> commands);

// The group file name the new-directory dialog gives a new group: the last eight
// characters of the title (counted in bytes of the platform's code page, never half a
// double-byte character) + ".GRP". An empty title gives ".GRP".
std::string GroupFileName(const std::string& title);

// Creates a program group through the main window's endpoint Label1:
// "[CreateGroup(title,file)]" in a conversation of its own, then every child window is
// re-read. A refusal or time-out shows the platform's text for the error; nothing is
// created then. Without a main window nothing happens.
void CreateProgmanGroup(const std::string& title, const std::string& file);

}  // namespace pm
