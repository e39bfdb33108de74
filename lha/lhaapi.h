/* LHA.DLL, the archive library: the functions it exports, with C linkage.
 *
 * Texts are NUL-terminated CP932. The library's settings and its running flag belong
 * to the process that loaded it. The library has no windows: the background, cursor
 * and interval settings are kept and answered, and change nothing else.
 *
 * LHA(command line, output buffer, size) runs one command. The only command is
 *   E archive dest\
 * which extracts every file of the archive into the directory dest\, dropping the
 * directories stored with the names and replacing files of the same name. Paths are
 * DOS paths of the machine named by FOLVANE_MACHINE; a path with blanks is written in
 * double quotes. What the command did, file by file, and why it failed is written to
 * the output buffer as CP932 lines ending in CR LF, cut to size - 1 bytes and always
 * NUL-terminated (nothing is written when output is null or size < 1). */
#ifndef FOLVANE_LHA_LHAAPI_H
#define FOLVANE_LHA_LHAAPI_H

#ifdef __cplusplus
extern "C" {
#endif

/* The results of LHA. */
enum {
  LHA_OK = 0,
  LHA_WARNING = 1,            /* some entries were not extracted (refused names, links, devices) */
  LHA_ERROR_CRC = 2,          /* a file's data did not match its CRC; it was not kept */
  LHA_ERROR_CORRUPT = 3,      /* the archive is truncated or damaged, or a method is unknown */
  LHA_ERROR_NOT_ARCHIVE = 4,  /* the file is no LZH archive */
  LHA_ERROR_OPEN = 5,         /* the archive cannot be found or read */
  LHA_ERROR_WRITE = 6,        /* the destination cannot be written (missing, read-only, full) */
  LHA_ERROR_COMMAND = 7,      /* the command line is wrong */
  LHA_ERROR_NOT_SUPPORTED = 8,/* a command or switch this library does not have */
  LHA_ERROR_BUSY = 9          /* another thread of the process runs LHA */
};

/* Version times 100: 110. */
int LhaGetVersion(void);
/* Non-zero while LHA runs in this process. */
int LhaGetRunning(void);
/* Background mode (0 off, the start value) and the busy cursor (1 on, the start value). */
int LhaGetBackGroundMode(void);
int LhaSetBackGroundMode(int mode); /* returns 1 */
int LhaGetCursorMode(void);
int LhaSetCursorMode(int mode);     /* returns 1 */
/* The busy cursor's animation interval in milliseconds (start value 80). */
int LhaGetCursorInterval(void);
int LhaSetCursorInterval(int interval); /* returns 1, or 0 (nothing changes) for a negative interval */

int LHA(const char* command, char* output, int size);

#ifdef __cplusplus
}
#endif

#endif
