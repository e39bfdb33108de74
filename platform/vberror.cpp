/*
 * Turns host failures into the platform's error numbers, and those numbers into Japanese messages,
 * through two independent switches that share no state. A file operation's errno goes through
 * FromErrno, and the number it gives can be handed to Text for display. Text also knows numbers
 * that FromErrno never yields, such as the DDE error 282.
 */
#include "platform/vberror.h"

#include <cerrno>

namespace vberror {

std::string Text(int number) {
  switch (number) {
    case 0: return "";
    case 5: return "プロシージャの呼び出し、または引数が不正です。";
    case 6: return "オーバーフローしました。";
    case 7: return "メモリが不足しています。";
    case 9: return "インデックスが有効範囲にありません。";
    case 11: return "0 で除算しました。";
    case 13: return "型が一致しません。";
    case 18: return "ユーザーによる割り込みが発生しました。";
    case 52: return "ファイル名または番号が不正です。";
    case 53: return "ファイルが見つかりません。";
    case 54: return "ファイル モードが不正です。";
    case 55: return "ファイルは既に開かれています。";
    case 57: return "デバイス I/O エラーです。";
    case 58: return "既に同名のファイルが存在しています。";
    case 61: return "ディスクの空き容量が不足しています。";
    case 62: return "ファイルにこれ以上データがありません。";
    case 67: return "ファイルが多すぎます。";
    case 68: return "デバイスが使用できません。";
    case 70: return "書き込みできません。";
    case 71: return "ディスクが準備されていません。";
    case 74: return "ドライブ名が異なるため名前を変更できません。";
    case 75: return "パス名が無効です。";
    case 76: return "パスが見つかりません。";
    case 280: return "DDE チャネルが完全に閉じられていません。外部アプリケーションからの応答を待っています。";
    case 281: return "DDE チャネルが不足しています。";
    case 282: return "DDE の開始要求に応答するアプリケーションがありません。";
    case 283: return "複数のアプリケーションが DDE の開始要求に応答しました。";
    case 284: return "DDE チャネルがロックされています。";
    case 285: return "外部アプリケーションは DDE メソッドまたは操作を実行できません。";
    case 286: return "DDE の応答待ちでタイムアウトになりました。";
    case 287: return "DDE 操作中に Esc キーが押されました。";
    case 288: return "相手先がビジー状態です。";
    case 289: return "DDE 操作でデータが渡されませんでした。";
    case 290: return "データの形式が正しくありません。";
    case 291: return "外部アプリケーションが終了しました。";
    case 292: return "DDE 会話が閉じられたか、または変更されました。";
    case 293: return "チャネルが開かれていない状態で DDE メソッドが呼び出されました。";
    case 294: return "DDE リンクの形式が正しくありません。";
    case 295: return "メッセージ キューがいっぱいです。DDE メッセージが失われました。";
    case 297: return "LinkMode を設定できません。LinkTopic が正しくありません。";
    case 380: return "プロパティの値が不正です。";
    // 296 has no case of its own, so its text ends in "(296)", the only clue to the cause.
    default: return "アプリケーション定義またはオブジェクト定義のエラーです。(" + std::to_string(number) + ")";
  }
}

// err is a parameter rather than the global errno, so a caller can save it before a later call
// overwrites it.
int FromErrno(int err, bool directoryMissing) {
  switch (err) {
    case 0: return kNone;
    // ENOENT does not tell a missing file from a missing directory on its path, so the caller must
    // find out; the flag affects no other case.
    case ENOENT: return directoryMissing ? kPathNotFound : kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EISDIR:
    case ENOTEMPTY: return kPathFileAccess;  // a directory where a file is meant, or not empty
    case EEXIST: return kFileExists;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return kPermissionDenied;
    case EBUSY: return kPathFileAccess;
    // A quota or file size limit counts as a full disk too, even with space left.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return kBadFileName;
    case EXDEV: return kRenameAcrossDrives;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case ENOMEM: return kOutOfMemory;
    case ENODEV:
    case ENXIO: return kDeviceUnavailable;
    case EIO: return kDeviceIO;
    // ELOOP, for example, gives 75: a failure without its own case never comes back as kNone.
    default: return kPathFileAccess;
  }
}

}  // namespace vberror
