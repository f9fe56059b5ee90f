// Paths as the tool takes them apart.
#pragma once

#include <string>

#include "os.h"
#include "path_text.h"  // FolderOf, which both programs share

// The path with its extension (the text from the last "." after the last
// "\", "/" or ":") replaced by the given one, or the given one added when
// the path has none.
std::string ReplaceExtension(const std::string& path, const std::string& extension);

// Whether an administrator's tool may act on the path: "X:\" and names
// after single backslashes, none of them "." or "..", a device, a stream or
// a wildcard, and no folder on the way nor what it names a junction or a
// symbolic link (which the user who made it would lead elsewhere).
bool IsPlainLocalPath(const std::string& path);

// The same check, telling a path refused for what it is (its text, or a
// junction or link on the way) from one whose folders' attributes could not
// be read (Unknown): the latter may pass another time.
enum class PathVerdict { Plain, Refused, Unknown };
PathVerdict CheckLocalPath(const std::string& path);

// What a search for a path finds: a file or folder, nothing (the system
// says that nothing of the name is there), or no answer (the search failed
// for another reason).
enum class Found { Something, Nothing, NoAnswer };
Found LookFor(const std::string& path);

// Whether a file or a folder of that name is found.
bool PathExists(const std::string& path);

// True when nothing is at the path, or when it is a file and was deleted;
// false also when the search for it gives no answer.
bool DeleteFileIfExists(const std::string& path);

// True when nothing is at the path, or when it is an empty folder and
// was removed; false also when the search for it gives no answer.
bool RemoveFolderIfExists(const std::string& path);

// Checks a folder that the tool, as administrator, is about to write into
// (a path with or without "\" at its end): it must be a plain local path.
// Where the system can tell which item a handle refers to (Vista on), the
// folder is also opened as itself, a junction or link in its place not
// followed, checked by that handle to be a plain folder found at exactly
// that path, and held, with others denied writing and deleting it, until
// ReleaseFolder: meanwhile neither it nor a folder on the way can be renamed
// or re-pointed.  False when a check fails (held is then InvalidHandle, as
// it is on older systems, which check by path only).
bool HoldFolder(const std::string& folder, os::Handle& held);
void ReleaseFolder(os::Handle held);

// Deletes a file, or with folder an empty directory, without following a
// junction or symbolic link that appears on the way or in its place after
// any check: the item is opened as itself, and deleted by that handle only
// when it is a plain file or directory (as asked) found at exactly that
// path.  True when nothing is found at the path or it was deleted.  Systems
// before Vista, which cannot delete by a checked handle so, delete by path.
bool DeleteItemIfExists(const std::string& path, bool folder);
