// Profile files (sectioned key=value text files in CP932) with the platform's
// semantics, addressed by DOS path; a bare file name means the Windows directory.
//
// Texts passed in and out are UTF-8; the files are CP932. Sizes and counts are in
// CP932 bytes, as the platform counts them. A write changes only the line it must
// change and replaces the file atomically; parsed files are cached and validated on
// every call by the file's identity, size and modification time.
//
// Lines are read as the platform reads them: a line that starts with "[" and holds a
// "]" heads a section whose name runs to the line's last "]" ("[x]y]" is "x]y"); the
// lines before the first header, when a key is among them, form the section whose name
// is empty; every other line with "=" is a key named by what comes before its first "="
// ("[b=1" is the key "[b", "=2" a key with the empty name, and the comment line ";c=v"
// the key ";c", which key lists leave out). Lines without "=" are skipped.
//
// Values are read as the platform reads them: blanks around a value are dropped, and
// so is one pair of matching quotes (single or double) that encloses it. A value
// that would not read back as given (enclosing quotes, outer blanks) is written
// inside one more pair of double quotes; every other value is written as it is.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <unordered_map>


namespace profile {

// GetPrivateProfileString. key == nullptr lists the section's keys, each followed by
// NUL; section == nullptr lists the file's section names the same way (a name that
// heads two sections is listed twice). out receives the result (without the
// terminating NUL); the result is cut to size - 1 bytes, never half a character (a
// list that does not fit is cut to size - 2). Nothing found: the default text without
// its trailing blanks. Returns the number of bytes copied.
int GetPrivateProfileString(const char* section, const char* key, const char* def, std::string& out, int size,
                            const std::string& file);

// WritePrivateProfileString. value == nullptr removes the key; key == nullptr removes
// the section; all three nullptr writes the file's pending batch edits and drops it
// from the cache. Replacing an existing key's value keeps the key's own spelling. A key
// holding "=" or a line break, and a key starting with "[" whose line would hold a "]"
// (it would read as a header), are refused, as are section names and values holding a
// line break. Returns non-zero on success, 0 on failure (the file is left as it was).
// A write is refused unless the calling user may write the file and its directory, and
// a file that is there but cannot be read is never overwritten. Inside a WriteBatch see
// there.
int WritePrivateProfileString(const char* section, const char* key, const char* value, const std::string& file);

// The same on the machine's WIN.INI.
int GetProfileString(const char* section, const char* key, const char* def, std::string& out, int size);
int WriteProfileString(const char* section, const char* key, const char* value);

// The same on a host path (for files outside the DOS drives, such as MACHINE.INI).
int GetHostProfileString(const char* section, const char* key, const char* def, std::string& out, int size,
                         const std::string& hostFile);
int WriteHostProfileString(const char* section, const char* key, const char* value, const std::string& hostFile);

// WriteHostProfileString on a file whose status the caller has just taken (nullptr when
// it is not there). A write inside a batch takes it for the cache's check; a single
// write looks at the file again under the directory's lock.
int WriteHostProfileString(const char* section, const char* key, const char* value, const std::string& hostFile,
                           const struct stat* st);

// GetHostProfileString on a file whose status the caller has just taken (as
// dosfs::ToHost passes it on): st is that status, nullptr when the file is not there.
// The cache is checked against it instead of looking at the file once more.
int GetHostProfileString(const char* section, const char* key, const char* def, std::string& out, int size,
                         const std::string& hostFile, const struct stat* st);

// Replaces a whole file on a host path by bytes, as every profile write replaces a
// file: atomically and flushed to disk, keeping the old file's owner, permissions and
// extended attributes, under the same directory lock. false (old file untouched, no
// temporary file left) on failure or when the calling user may not write it.
bool ReplaceHostFile(const std::string& hostFile, std::string_view bytes);

// A profile file addressed by DOS path (as GetPrivateProfileString names it), resolved
// once for reads and writes made one right after another (a long name read and stored
// in one step). Each call is GetPrivateProfileString or WritePrivateProfileString on
// the file the resolution found; a file that could not be resolved reads as empty and
// refuses writes.
class ResolvedFile {
 public:
  explicit ResolvedFile(const std::string& file);
  int Get(const char* section, const char* key, const char* def, std::string& out, int size) const;
  int Write(const char* section, const char* key, const char* value) const;

 private:
  bool resolved_ = false;
  bool exists_ = false;
  std::string host_;
  struct stat st_{};  // the status the resolution took, when the file exists
};

// One section of a profile file as it is at one moment, for a caller that looks up many
// keys at once (the long names of a listing): the file is resolved and checked once,
// then every lookup is made in memory. Get gives what GetPrivateProfileString gave for
// the same key at the moment of Read (a batch's edits included); later changes of the
// file are not seen.
class SectionSnapshot {
 public:
  // Takes the section of the file (DOS path, as GetPrivateProfileString names it).
  void Read(const char* section, const std::string& file);
  // The same on a host path whose status the caller has just taken (nullptr when the
  // file is not there), as GetHostProfileString with a status.
  void ReadHost(const char* section, const std::string& hostFile, const struct stat* st);
  // GetPrivateProfileString(section, key, def, out, size, file) at the moment of Read.
  int Get(const char* key, const char* def, std::string& out, int size) const;

 private:
  std::unordered_map<std::string, std::string> values_;  // upper-cased CP932 name -> value as stored
};

// Drops every cached file (tests). Pending batch edits stay pending.
void ClearCache();

// A write batch, for a loop that writes entry after entry (long names of copied,
// moved or deleted files, an extraction, an installation): one rewrite of each file
// per 250 ms instead of one per entry.
//
// While a batch is open (in any thread of the process), every profile write changes
// the cached file at once, so every read in the process sees it, and is recorded as an
// edit. The recorded edits of a file are written at the end of the batch and whenever
// its oldest unwritten edit is 250 ms old (however many come meanwhile), by a writer
// thread that runs while a batch is open: the writes themselves never wait for the
// disk, and reads and writes go on while the writer writes. Then, under an exclusive
// lock on the file's directory, the file is read as it is on disk, the edits are
// replayed onto it (a change another program made meanwhile is kept) and the result
// replaces the file atomically and is flushed to disk. A crash loses at most the edits of the last
// 250 ms and never damages the file. Outside a batch a write is written through at
// once, under the same lock.
//
// Failures are reported once per batch, the way a single write reports them (by a
// return of 0, on which the caller shows its message, e.g. names::WriteProfileEntry's
// "データの書き込みに失敗しました"):
// - a write with arguments that cannot be written returns 0 every time, as outside;
// - of all other failures (the file may not be written or cannot be read, or a replace
//   of due edits failed, in this write or in the writer thread since the last write)
//   only the first of the outermost batch is reported: that write returns 0, and every
//   later failing write returns non-zero. A write that returns 0 for a failed replace
//   has still recorded its own edit;
// - End() returns false when a failure has not been reported yet (typically: the final
//   replace failed); the caller shows its message then. After a report by a write,
//   End() returns true even if its own replace fails too;
// - Failed() tells whether anything failed while this batch was open, reported or not.
// A failed replace leaves the file on disk as it was; its edits stay pending and are
// tried again at the next deadline, and are dropped when the outermost batch ends
// without having written them (reads then show the file as it is on disk).
//
// Batches nest: each End() (and destructor) writes every pending edit of the process;
// batched writing ends with the outermost batch. Open and end a batch in one thread;
// reads and writes may come from any thread.
//
// Use:
//   profile::WriteBatch batch;
//   for (...) names::SetLongName(dir, name, longName);  // shows the message on a 0
//   if (!batch.End()) winapi::MsgBox("データの書き込みに失敗しました", ...);
class WriteBatch {
 public:
  // A number for the outermost batch open now, new for each (0 when none is open): what
  // a caller looks up once per batch is kept while it stays the same.
  static unsigned Current();

  WriteBatch();
  ~WriteBatch();  // End(), the result dropped
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  // Writes every pending edit and closes the batch. false when a failure of the
  // batch is still to be reported (once). A second call returns true.
  bool End();
  // A write or replace failed while the batch was open.
  bool Failed() const;

 private:
  bool open_ = true;
  bool failed_ = false;
  unsigned failuresAtStart_ = 0;
};

}  // namespace profile
