// The stored service jobs: PJL job control around PCL3GUI, built step by step from the job
// source, the pages drawn by their pattern and written with the encapsulator's raster
// configuration block and row encoder.
#include "services/gen/pages.h"
#include "services/gen/resources.h"

#include <optional>

#include "engine/encap/pcl_commands.h"

namespace qx::svcgen {
namespace {

// The universal exit sequence: it leaves the current printer language so that the PJL lines after
// it are understood.
constexpr char kUel[] = "\033%-12345X";
constexpr WORD kResolution = 300;
constexpr DWORD kTwoLevels = 2;

void Text(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Produces what must precede a page's rows: paper and units, the raster configuration block, then
// raster width, raster start and compression method. The rows appended afterwards have to be
// encoded in that method.
Bytes PageSetup(int width)
{
    Bytes out;
    Text(out, "\033&l2A\033&u300D"); // Letter paper, units of 1/300 inch
    RASTERMODE mode{};
    mode.wPlaneCount = kInkCount;
    for (int ink = 0; ink < kInkCount; ++ink)
        mode.planes[ink] = {kResolution, kResolution, kTwoLevels};
    qx::encap::Bytes crd;
    qx::encap::BuildCRD(crd, mode, false, false);
    out.insert(out.end(), crd.begin(), crd.end());
    Text(out, "\033*r" + std::to_string(width) + "S\033*r1A\033*b2M");
    return out;
}

// A page is drawn only once its items are all read, so its source line is kept for errors reported
// at that later point.
struct PendingPage {
    SourceLine line;
    std::string pattern;
    int width = 0;
    int height = 0;
    std::vector<PageItem> items;
};

// Turns job lines into resources while holding at most one open page. Lines starting with "set" or
// "patch" add to that page; any other step, a new job or Take first writes it out, so the job's
// bytes keep the order of the source.
class JobReader {
public:
    void Line(const SourceLine& line)
    {
        const std::vector<std::string> w = Words(line);
        if (w[0] == "@job") {
            // Must come before the new job is added, because the page is written to the last job
            // in the list.
            FinishPage();
            if (w.size() != 2)
                Fail(line, "@job <id>");
            jobs_.push_back({kJobType, static_cast<uint16_t>(Number(w[1], line)), {}});
        } else if (jobs_.empty()) {
            Fail(line, "a step before its job");
        } else if (page_ && (w[0] == "set" || w[0] == "patch")) {
            if (w.size() < 2 || w[1].size() != 1)
                Fail(line, w[0] + " <letter> ...");
            // The letter is the key and the words after it become the item's values; the size
            // check above makes the start at the third word valid.
            page_->items.push_back({w[1][0], {w.begin() + 2, w.end()}});
        } else {
            FinishPage();
            Step(line, w, jobs_.back().data);
        }
    }

    std::vector<Resource> Take()
    {
        // The last page has no following line to close it, so it is written here.
        FinishPage();
        return std::move(jobs_);
    }

private:
    void Step(const SourceLine& line, const std::vector<std::string>& w, Bytes& out)
    {
        if (w[0] == "pjl-begin" && w.size() == 2) {
            Text(out, std::string(kUel) + "@PJL JOB NAME=\"" + w[1] + "\"\n@PJL ENTER LANGUAGE=PCL3GUI\n");
        } else if (w[0] == "pjl-end" && w.size() == 1) {
            Text(out, std::string(kUel) + "@PJL EOJ\n" + kUel);
        } else if (w[0] == "reset" && w.size() == 1) {
            Text(out, "\033E");
        } else if (w[0] == "clean" && w.size() == 2) {
            const uint32_t level = Number(w[1], line);
            if (level < 1 || level > 3)
                Fail(line, "cleaning levels are 1 to 3");
            Text(out, "\033*z" + std::to_string(level) + "C");
        } else if (w[0] == "page" && w.size() == 4) {
            // Only records the page. A number too large for int turns negative in the conversion
            // and is refused by the check below.
            page_ = PendingPage{line, w[1], int(Number(w[2], line)), int(Number(w[3], line)), {}};
            // 2550 x 3300 dots is Letter paper at 300 dots per inch: 8.5 x 300 and 11 x 300.
            if (page_->width <= 0 || page_->width > 2550 || page_->height <= 0 || page_->height > 3300)
                Fail(line, "a page is at most 2550 x 3300 dots");
        } else {
            Fail(line, "unknown step: " + line.text);
        }
    }

    void FinishPage()
    {
        if (!page_)
            return;
        InkPage page(page_->width, page_->height);
        DrawPattern(page, page_->pattern, page_->items, page_->line);
        Bytes& out = jobs_.back().data;
        const Bytes setup = PageSetup(page.Width());
        out.insert(out.end(), setup.begin(), setup.end());
        const Bytes raster = page.Raster();
        out.insert(out.end(), raster.begin(), raster.end());
        // Ends the raster graphics, then feeds the page out.
        Text(out, "\033*rC\f");
        // Without this the next call would write the same page again.
        page_.reset();
    }

    std::vector<Resource> jobs_;
    std::optional<PendingPage> page_;
};

} // namespace

std::vector<Resource> ReadJobs(const std::filesystem::path& file)
{
    return ReadWith<JobReader>(file);
}

} // namespace qx::svcgen
