/* A stand-in for the archive library LHA.DLL with the same exports, for the tests of the
 * work area. It keeps its settings as the library does, records every call in a log,
 * answers the busy flag and the extraction with results the test chooses, and writes
 * chosen files into the destination of the command E (DOS paths on drive C: of the
 * machine named by FOLVANE_MACHINE, which maps C: to its folder drive_c).
 *
 * The test reaches the controls (the Fake* functions) by loading the same file. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int background, cursorMode = 1, interval = 80;
static int result, busyPolls, running;
static char files[1024] = "README.TXT";
static char log[65536];

static void Log(const char* text) {
  size_t used = strlen(log);
  snprintf(log + used, sizeof log - used, "%s\n", text);
}

static void LogValue(const char* name, int value) {
  char text[64];
  snprintf(text, sizeof text, "%s(%d)", name, value);
  Log(text);
}

void FakeLhaReset(void) {
  background = 0;
  cursorMode = 1;
  interval = 80;
  result = 0;
  busyPolls = 0;
  running = 0;
  strcpy(files, "README.TXT");
  log[0] = 0;
}
void FakeLhaSetResult(int value) { result = value; }
/* LhaGetRunning answers busy for the next `polls` calls; -1: always. */
void FakeLhaSetBusy(int polls) { busyPolls = polls; }
/* Names separated by single blanks, written into the destination by E. */
void FakeLhaSetFiles(const char* names) { snprintf(files, sizeof files, "%s", names); }
const char* FakeLhaLog(void) { return log; }
void FakeLhaClearLog(void) { log[0] = 0; }

int LhaGetVersion(void) { return 110; }

int LhaGetRunning(void) {
  Log("LhaGetRunning");
  if (running) return 1;
  if (busyPolls < 0) return 1;
  if (busyPolls > 0) {
    --busyPolls;
    return 1;
  }
  return 0;
}

int LhaGetBackGroundMode(void) {
  Log("LhaGetBackGroundMode");
  return background;
}
int LhaSetBackGroundMode(int mode) {
  LogValue("LhaSetBackGroundMode", mode);
  background = mode;
  return 1;
}
int LhaGetCursorMode(void) {
  Log("LhaGetCursorMode");
  return cursorMode;
}
int LhaSetCursorMode(int mode) {
  LogValue("LhaSetCursorMode", mode);
  cursorMode = mode;
  return 1;
}
int LhaGetCursorInterval(void) {
  Log("LhaGetCursorInterval");
  return interval;
}
int LhaSetCursorInterval(int value) {
  LogValue("LhaSetCursorInterval", value);
  interval = value;
  return 1;
}

/* Writes each chosen file into the host folder of a DOS destination on drive C:. */
static void WriteFiles(const char* dest) {
  const char* machine = getenv("FOLVANE_MACHINE");
  if (!machine || (dest[0] != 'C' && dest[0] != 'c') || dest[1] != ':' || dest[2] != '\\') return;
  char dir[4096];
  snprintf(dir, sizeof dir, "%s/drive_c/%s", machine, dest + 3);
  for (char* p = dir; *p; ++p)
    if (*p == '\\') *p = '/';
  char names[1024];
  snprintf(names, sizeof names, "%s", files);
  for (char* name = strtok(names, " "); name; name = strtok(NULL, " ")) {
    char path[8192];
    snprintf(path, sizeof path, "%s%s", dir, name);
    FILE* f = fopen(path, "wb");
    if (!f) continue;
    fputs("unpacked\r\n", f);
    fclose(f);
  }
}

int LHA(const char* command, char* output, int size) {
  char entry[4200];
  snprintf(entry, sizeof entry, "LHA(%s,%d)", command, size);
  Log(entry);
  running = 1;
  /* E archive dest\ */
  const char* archive = strncmp(command, "E ", 2) == 0 ? command + 2 : NULL;
  const char* dest = archive ? strchr(archive, ' ') : NULL;
  if (dest) WriteFiles(dest + 1);
  if (output && size > 0) snprintf(output, (size_t)size, "%s", result == 0 ? "done\r\n" : "failed\r\n");
  running = 0;
  return dest ? result : 7;
}
