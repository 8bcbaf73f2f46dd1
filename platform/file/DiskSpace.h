#pragma once
// Free space of a file system and the durability of a folder's entries, for the recording
// file and its companions.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// Bytes an unprivileged writer may still store on the file system that holds strPath, or
// the folder it would be created in; nullopt when the system cannot tell.
std::optional<std::uint64_t> FreeDiskSpace(const std::string& strPath);

// Replaces the question to the system (tests: a small or filling disk); an empty function
// restores it. Set it before a run starts. Returns the previous hook.
using PFNFREEDISKSPACE = std::function<std::optional<std::uint64_t>(const std::string& strPath)>;
PFNFREEDISKSPACE SetFreeDiskSpaceHook(PFNFREEDISKSPACE hook);

// Makes the creation, rename or removal of entries in the folder holding strPath durable.
// False when the folder could not be synced.
bool SyncFolderOf(const std::string& strPath);

// The folder of strPath ("." for a bare name).
std::string FolderOf(const std::string& strPath);

}  // namespace platform
