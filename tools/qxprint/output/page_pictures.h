#pragma once
// Pictures of a printed job for a person to look at: each page read back from the printer's
// bytes as the printer reads them (its own raster configuration, ink levels, Gray coding
// undone), one picture of the whole sheet in colour and one per ink, at the colour resolution.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "inc/capability_records.h"
#include "inc/privdevmode.h"
#include "platform/win/shared_folder.h"

namespace qx::print {

// A job that does not read back, or a picture that cannot be written whole.
struct PictureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Told of each picture once it is whole under its name.
using PictureWritten = std::function<void(const std::filesystem::path&)>;

// Runs `place`, which puts a picture under its name `name` in the folder whose descriptor is
// `folder`; it is told of (PictureWritten) right after: a caller that is to list every
// picture it keeps may take one back until it is told of.
using PictureInPlace = std::function<void(int folder, const std::string& name, const std::function<void()>& place)>;

// Runs `make`, which makes the folder `name` in the folder whose descriptor is `folder` and
// returns 0 or why it could not (an error number), and returns what it returned: a caller that
// is to remove the folders a job made for its pictures knows each as it is made.
using FolderMaking = std::function<int(int folder, const std::string& name, const std::function<int()>& make)>;

// Whether a file of this name is one a job writes as a page picture ("page3.png",
// "page3-cyan.png"): a page number from 1, without leading zeros.
bool IsPagePictureName(const std::string& name);

// The pictures' folder, taken for one job from before it prints to its last picture: made
// when missing, and no other job's pictures or sweep let in meanwhile. Throws PictureError
// when the folder cannot be made, or when a file to print or the job's file lies there under a
// picture's name (both before it waits for the folder); when another job writes its pictures
// in the folder, when another job or program holds it for longer than a writer waits, when a
// picture's name there holds what is not a picture this program marked as its own (the
// person's scan, another user's file, a link, a folder), when the folder cannot be read, or
// when its file system cannot give a picture its name without perhaps replacing a file put
// there meanwhile (neither links nor a rename that keeps a file already there).
// Each folder it makes, on the way and the folder itself, is made through `making` when given.
class PictureFolder {
public:
    PictureFolder(const std::filesystem::path& directory, const std::vector<std::filesystem::path>& inputs,
                  const std::optional<std::filesystem::path>& jobFile = std::nullopt,
                  const FolderMaking& making = {});

    const std::filesystem::path& Path() const { return directory_; }
    // Removes the pictures (the marked ones) and partial pictures an earlier job left, once the
    // job is whole: a job that fails before leaves them. Throws PictureError, removing none,
    // when the folder's path no longer names the folder taken, or when a picture's name came
    // to hold what is not a marked picture since the folder was taken; and once they are
    // removed, when a picture's name still holds anything.
    void RemoveEarlierPictures();
    // The pictures of an earlier job removed (not counting partial ones).
    size_t RemovedPictures() const { return removedPictures_; }
    // The folder as taken, which the pictures are written through.
    const qx::FolderTakenAlone& Taken() const { return taken_; }
    // Throws PictureError once Path() no longer names the folder taken, its words telling
    // whether pictures were listed before. Path() is walked a part at a time, as it was when
    // taken, so that a name of any length is followed.
    void CheckInPlace(bool someListed) const;

private:
    // Throws PictureError, naming the lowest page's, while a picture's name in the folder holds
    // what `kept` does not accept.
    void RefuseAllBut(const std::function<bool(int folder, const std::string& name)>& kept) const;

    std::filesystem::path directory_;
    size_t removedPictures_ = 0;
    qx::FolderTakenAlone taken_;
};

// Writes DIR/page<N>.png and DIR/page<N>-<ink>.png of the job's bytes `job` into the folder.
// Each is a picture of `sheet`, the sheet that prints (`PrintedSheet`), as the printer feeds
// it: its margins place the rows, a booklet side's two halves each where the printer was sent
// for it. `record` is the job's record: its resolution and layout. Each picture is made
// through the folder as taken and never in place of a file. Each page's pictures are put in
// place, each through `inPlace` (when given) and then told of through `written`, as soon as
// every page before it has its own, so that they come in page order: none after a page that
// failed. Each carries the mark (PagePictureMark). Throws PictureError, and lists no more,
// once the folder's path no longer names the folder taken.
void WritePagePictures(std::span<const uint8_t> job, const PRIVDEVMODE& record, const PAPERFORMAT& sheet,
                       const PictureFolder& folder, const PictureWritten& written,
                       const PictureInPlace& inPlace = {});

} // namespace qx::print
