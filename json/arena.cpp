#include "json/arena.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include <sys/mman.h>

#include "runtime/large_block.h"

namespace rg_Tolvar_JSON::detail {

void Arena::release() {
    recycle();
    trimSpare();
    if (scratch_.mapped)
        ::munmap(scratch_.p, scratch_.bytes);
    else
        std::free(scratch_.p);
    scratch_ = Scratch();
}

// Returning a few hundred megabytes to the system costs tens of milliseconds of page-table work;
// a large set of chunks is handed to a short-lived thread so that the caller does not wait.
void Arena::trimSpare() {
    if (spare_.empty()) return;
    size_t bytes = 0;
    for (const Chunk& c : spare_)
        bytes += c.bytes;
    auto chunks = std::make_shared<std::vector<Chunk>>(std::move(spare_));
    spare_.clear();
    if (bytes >= kBackgroundFree) {
        try {
            std::thread([chunks] {
                for (const Chunk& c : *chunks)
                    std::free(c.p);
            }).detach();
            return;
        } catch (const std::system_error&) {
            // no thread: free here
        }
    }
    for (const Chunk& c : *chunks)
        std::free(c.p);
}

bool Arena::contains(const void* p) const {
    auto in = [p](const Chunk& c) {
        auto a = reinterpret_cast<uintptr_t>(c.p), x = reinterpret_cast<uintptr_t>(p);
        return x >= a && x < a + c.bytes;
    };
    return std::any_of(chunks_.begin(), chunks_.end(), in) || std::any_of(spare_.begin(), spare_.end(), in);
}

void Arena::recycle() {
    spare_.insert(spare_.end(), chunks_.begin(), chunks_.end());
    chunks_.clear();
    recCur_ = recEnd_ = nullptr;
    recStart_ = nullptr;
    recUsedBefore_ = 0;
    progressDone_ = progressTotal_ = 0;
    textCur_ = textEnd_ = nullptr;
    lastSrc_ = nullptr;
    lastDst_ = nullptr;
    lastLen_ = 0;
    total_ = 0;
    nextSize_[0] = nextSize_[1] = kFirstChunk;
}

// A kept chunk of at least `bytes` (the smallest, and at most four times as large) before a new
// one; `bytes` becomes the size of the chunk handed out.
void* Arena::allocChunk(size_t& bytes) {
    chunks_.reserve(chunks_.size() + 1);
    // One of exactly this size first: a re-parse of the same text asks for the same sizes again, and
    // taking a larger chunk would leave a later request of that size without one.
    size_t best = spare_.size();
    for (size_t i = 0; i < spare_.size() && best == spare_.size(); ++i)
        if (spare_[i].bytes == bytes) best = i;
    if (best == spare_.size()) {
        for (size_t i = 0; i < spare_.size(); ++i) {
            if (spare_[i].bytes >= bytes && spare_[i].bytes / 4 <= bytes &&
                (best == spare_.size() || spare_[i].bytes < spare_[best].bytes))
                best = i;
        }
    }
    if (best < spare_.size()) {
        Chunk c = spare_[best];
        spare_[best] = spare_.back();
        spare_.pop_back();
        chunks_.push_back(c);
        total_ += c.bytes;
        bytes = c.bytes;
        return c.p;
    }
    void* p = rg_Korrin_JiBen::allocateBlock(bytes);
    if (!p) throw std::bad_alloc();
    chunks_.push_back({p, bytes});
    total_ += bytes;
    return p;
}

// During a parse: the first chunk a quarter byte per text unit (at least a huge page for a large
// text), later ones the records used so
// far scaled to the text still to come (with a tenth to spare); outside a parse, doubling.
size_t Arena::recordChunkSize(size_t need) const {
    size_t size = std::max(nextSize_[records_], need);
    if (progressTotal_ <= 0) return size;
    const size_t used = recUsedBefore_ + static_cast<size_t>(recCur_ - recStart_);
    double want;
    if (progressDone_ <= 0 || used == 0) {
        // A text of a million units or more starts with a huge page: faulting fresh memory in
        // 4 KiB pages costs about 1 ms per MiB on a virtual machine, in 2 MiB pages a fraction.
        want = static_cast<double>(progressTotal_) / 4;
        if (progressTotal_ >= (int64_t(1) << 20)) want = std::max(want, static_cast<double>(kHugePage));
    } else
        want = static_cast<double>(used) * static_cast<double>(progressTotal_ - progressDone_) /
                   static_cast<double>(progressDone_) * 1.1 +
               (64 << 10);
    // No text needs more than a node (40 bytes) per two units still to come.
    want = std::min({want, static_cast<double>(progressTotal_ - std::max<int64_t>(progressDone_, 0)) * 24,
                     static_cast<double>(kMaxProjected)});
    size = std::max(need, std::max(kFirstChunk, static_cast<size_t>(want)));
    if (size >= kHugePage) size = (size + kHugePage - 1) & ~(kHugePage - 1); // the block is rounded so anyway
    return (size + 7) & ~size_t(7);
}

void Arena::newChunk(Region region, size_t need) {
    size_t size = recordChunkSize(need);
    nextSize_[region] = std::min(nextSize_[region] * 2, kMaxChunk);
    recUsedBefore_ += static_cast<size_t>(recCur_ - recStart_);
    void* c = allocChunk(size);
    recCur_ = static_cast<char*>(c);
    recStart_ = recCur_;
    recEnd_ = recCur_ + size;
}

void Arena::newTextChunk(size_t needUnits) {
    size_t size = std::max(nextSize_[texts_], needUnits * 2);
    nextSize_[texts_] = std::min(nextSize_[texts_] * 2, kMaxChunk);
    void* c = allocChunk(size);
    textCur_ = static_cast<char16_t*>(c);
    textEnd_ = textCur_ + size / 2;
    lastSrc_ = nullptr;
    lastDst_ = nullptr;
    lastLen_ = 0;
}

} // namespace rg_Tolvar_JSON::detail
