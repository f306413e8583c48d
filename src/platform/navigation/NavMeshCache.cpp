/*
 * Stores built navmeshes as files named after a hash of everything that shaped them, so that
 * unchanged input skips the build. LoadOrBuild computes the key and asks Load for the file; on a
 * miss it runs the builder and passes a good result to Save. The two sides meet in FileHeader,
 * which Save writes ahead of the payload and Load checks field by field. A file that fails a check
 * counts as a miss, and the next successful save under that key replaces it.
 */
#include "platform/navigation/NavMeshCache.h"

#include <DetourNavMesh.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/navigation/Fnv1a64.h"
#include "platform/navigation/NavMeshBlob.h"
#include "platform/services/PrivateDir.h"

namespace ms {
namespace {

constexpr std::uint32_t kFileMagic = 0x4843414eu;  // "NACH"

// Written and read as raw bytes: 32 of them without padding, in the byte order of the machine. A
// change to the fields or their order needs a new kFormatVersion.
struct FileHeader {
    std::uint32_t magic;
    std::uint32_t formatVersion;
    std::uint64_t key;
    std::uint64_t payloadSize;
    std::uint64_t payloadChecksum;
};

// Zero-padded so that file names have one length: 255 becomes 00000000000000ff. The buffer holds
// 16 digits and the terminator.
std::string Hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

struct FileCloser { void operator()(std::FILE* f) const { std::fclose(f); } };
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

NavMeshCache::NavMeshCache(std::filesystem::path directory) : directory_(std::move(directory)) {}

// Each list is preceded by its length, so values cannot shift from one list to the next and still
// feed the hash the same sequence. A new setting that changes the mesh must be added here, or
// files built with its old value would still match.
std::uint64_t NavMeshCache::Key(const NavGeometry& geometry, const NavBuildSettings& s) {
    Fnv1a64 h;
    h.AddU32(kFormatVersion).AddU32(NavMeshBlob::kVersion);
    h.AddU32(static_cast<std::uint32_t>(geometry.vertices.size()));
    for (const float v : geometry.vertices) h.AddFloat(v);
    h.AddU32(static_cast<std::uint32_t>(geometry.indices.size()));
    for (const int i : geometry.indices) h.AddI32(i);
    h.AddU32(static_cast<std::uint32_t>(geometry.solids.size()));
    for (const NavSolid& v : geometry.solids) {
        h.AddFloat(v.min.x).AddFloat(v.min.y).AddFloat(v.min.z).AddFloat(v.max.x).AddFloat(v.max.y).AddFloat(v.max.z);
    }
    // Every field that changes the mesh; the thread count does not.
    h.AddFloat(s.cellSize).AddFloat(s.cellHeight).AddFloat(s.agentHeight).AddFloat(s.agentRadius);
    h.AddFloat(s.agentMaxClimb).AddFloat(s.agentMaxSlope).AddI32(s.regionMinSize).AddI32(s.regionMergeSize);
    h.AddFloat(s.edgeMaxLength).AddFloat(s.edgeMaxError).AddI32(s.vertsPerPoly);
    h.AddFloat(s.detailSampleDistance).AddFloat(s.detailSampleMaxError).AddI32(s.tileSize);
    return h.Value();
}

std::filesystem::path NavMeshCache::FileFor(std::uint64_t key) const {
    return directory_ / ("navmesh-" + Hex(key) + ".bin");
}

std::optional<std::vector<std::uint8_t>> NavMeshCache::Load(std::uint64_t key) const {
    const std::filesystem::path path = FileFor(key);
    auto reject = [&](const std::string& why) {
        Log::Write("navmesh cache: ignoring " + path.string() + ": " + why);
        return std::nullopt;
    };
    std::string why;
    const int fd = PrivateDir::OpenFile(path.string(), O_RDONLY, &why);
    if (fd < 0) {
        // A missing file or folder is the normal first run and is not logged, unlike the other
        // refusals.
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;  // nothing cached yet
        return reject(why);
    }
    // From here on the File owns the descriptor, and the returns below close it through fclose.
    File file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return reject(std::strerror(errno));
    }
    FileHeader header;
    if (std::fread(&header, sizeof header, 1, file.get()) != 1) {
        return reject("shorter than its header");
    }
    if (header.magic != kFileMagic) {
        return reject("not a navmesh cache file");
    }
    if (header.formatVersion != kFormatVersion) {
        return reject("format version " + std::to_string(header.formatVersion));
    }
    if (header.key != key) {
        return reject("written for another key");
    }
    struct stat st {};
    // Compared before the payload is allocated, so a damaged payloadSize cannot ask for a huge
    // buffer. A payload of 1000 bytes needs a file of exactly 1032.
    if (::fstat(::fileno(file.get()), &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) != sizeof header + header.payloadSize) {
        return reject("size does not match its header (truncated or padded)");
    }
    std::vector<std::uint8_t> payload(static_cast<std::size_t>(header.payloadSize));
    if (!payload.empty() && std::fread(payload.data(), 1, payload.size(), file.get()) != payload.size()) {
        return reject("could not read the payload");
    }
    // Covers the payload only; the header's fields are each checked above.
    if (Fnv1a64().Add(payload).Value() != header.payloadChecksum) {
        return reject("checksum mismatch");
    }
    NavMeshBlobInfo info;
    std::vector<std::span<const std::uint8_t>> tiles;
    // A matching checksum shows just that the bytes are those that were written; this also checks
    // their structure. The parsed views are dropped, as the caller gets the raw payload.
    if (std::string why = NavMeshBlob::Read(payload, info, tiles); !why.empty()) {
        return reject(why);
    }
    return payload;
}

// Returns false on failure and then fills `error` if one was given. On success `error` is left
// untouched.
bool NavMeshCache::Save(std::uint64_t key, std::span<const std::uint8_t> data, std::string* error) const {
    auto failWith = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::string why;
    if (!PrivateDir::Ensure(directory_.string(), &why)) {
        return failWith(why);
    }
    std::error_code ec;
    const std::filesystem::path path = FileFor(key);
    // Unique per process and call, so concurrent writers never share a temporary file.
    static std::atomic<unsigned> counter{0};
    // Sits in the same folder as the final file, because a rename is atomic only within one file
    // system. The name looks like navmesh-00000000000000ff.bin.tmp-4242-0.
    const std::filesystem::path temp =
        path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));

    FileHeader header{};
    header.magic = kFileMagic;
    header.formatVersion = kFormatVersion;
    header.key = key;
    header.payloadSize = data.size();
    header.payloadChecksum = Fnv1a64().Add(data).Value();
    {
        // O_EXCL makes the open fail if the temporary name already exists, rather than write into
        // that file.
        const int fd = PrivateDir::OpenFile(temp.string(), O_WRONLY | O_CREAT | O_EXCL, &why);
        File file(fd >= 0 ? ::fdopen(fd, "wb") : nullptr);
        if (!file) {
            if (fd >= 0) {
                why = std::strerror(errno);
                ::close(fd);
            }
            return failWith("cannot write " + temp.string() + ": " + why);
        }
        // The order counts: fflush moves the buffered bytes to the kernel and fsync then puts them
        // on disk. Renaming before that could leave the final name on incomplete data after a
        // crash.
        const bool written = std::fwrite(&header, sizeof header, 1, file.get()) == 1 &&
                             (data.empty() || std::fwrite(data.data(), 1, data.size(), file.get()) == data.size()) &&
                             std::fflush(file.get()) == 0 && ::fsync(::fileno(file.get())) == 0;
        if (!written) {
            // Copied at once, since closing and removing the file may change errno.
            const std::string why = std::strerror(errno);
            file.reset();
            std::filesystem::remove(temp, ec);
            return failWith("cannot write " + temp.string() + ": " + why);
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // A separate code, so that a failing cleanup does not overwrite the rename error reported
        // below.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return failWith("cannot rename into " + path.string() + ": " + ec.message());
    }
    return true;
}

NavBuildResult NavMeshCache::LoadOrBuild(const NavGeometry& geometry, const NavBuildSettings& settings,
                                         const NavMeshBuilder::Progress& progress) {
    const std::uint64_t key = Key(geometry, settings);
    if (auto cached = Load(key)) {
        NavBuildResult result;
        result.data = std::move(*cached);
        result.fromCache = true;
        NavMeshBlobInfo info;
        std::vector<std::span<const std::uint8_t>> tiles;
        // Load has already accepted these same bytes, so the result is not checked again; this
        // call just recovers the tile views for the counts.
        NavMeshBlob::Read(result.data, info, tiles);
        result.tileCount = static_cast<int>(tiles.size());
        for (const auto& tile : tiles) {
            dtMeshHeader header;
            // Copied out because a tile inside the blob need not be aligned for dtMeshHeader.
            std::memcpy(&header, tile.data(), sizeof header);
            result.polygonCount += header.polyCount;
        }
        if (progress) progress(1.0f);
        return result;
    }
    // Counted before the build, so failed builds are included.
    ++buildCount_;
    NavBuildResult result = NavMeshBuilder::Build(geometry, settings, progress);
    // Failed builds are not stored, so the next call with the same input tries again.
    if (result.Ok()) {
        std::string why;
        if (!Save(key, result.data, &why)) {
            Log::Write("navmesh cache: " + why);
        }
    }
    return result;
}

}  // namespace ms
