#pragma once
// The machine root's levels below the directory the environment gives, walked a part at a time
// from that directory held open. Every link met on the way, as a level or inside what a link
// names, at any depth, is judged through a descriptor of its own and followed a part at a time,
// never by a name the system resolves again: the link followed is the link judged.
#include <filesystem>
#include <optional>
#include <string>

namespace qx {

// A level that may not be used, and why, in words that follow its name.
struct LevelRefusal {
    std::filesystem::path level;
    std::string reason;
};

// Walks from `base` down each part of `below`. With `make`, what is missing of `base` is made,
// and each missing level 0700 whatever the umask. A level may be a directory of this user's or
// root's that no other user may write in (by its permissions, its group or its ACL), or a link
// of this user's or root's in a folder no other user may write in, leading through no links
// but such ones to such a directory. Once every level is judged, `base` / `below` must still
// name the directory the walk reached. The first level refused; nothing when all may be used.
std::optional<LevelRefusal> RefusedLevel(const std::filesystem::path& base, const std::filesystem::path& below,
                                         bool make);

} // namespace qx
