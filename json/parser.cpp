// The lenient parser: one character-driven scan per container, run with an explicit stack of
// suspended containers instead of one call per nesting level.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <sys/mman.h>

#include "json/document.h"
#include "json/node_access.h"
#include "json/scan_simd.h"

namespace rg_Tolvar_JSON {

using detail::ChildBlock;
using detail::NodeAccess;
using detail::Slot;

namespace detail {

// A growable array of trivially copyable items. Small stacks live on malloc; from kMapped bytes on
// the items are in a private mapping that grows by remapping (no copy, no doubled footprint) and
// goes back to the system at the end, instead of staying in malloc's heap after a parse of a wide
// array.
template <class T> class PodStack {
public:
    PodStack() = default;
    // Starts from the memory `keep` holds and leaves its memory there at the end (up to kKept).
    explicit PodStack(Arena::Scratch* keep)
        : data_(static_cast<T*>(keep->p)), cap_(keep->bytes / sizeof(T)), mapped_(keep->mapped), keep_(keep) {
    }
    PodStack(const PodStack&) = delete;
    PodStack& operator=(const PodStack&) = delete;
    ~PodStack() {
        if (keep_ && cap_ * sizeof(T) <= keepLimit_) {
            *keep_ = Arena::Scratch{data_, cap_ * sizeof(T), mapped_};
            return;
        }
        if (keep_) *keep_ = Arena::Scratch();
        if (mapped_)
            ::munmap(data_, cap_ * sizeof(T));
        else
            std::free(data_);
    }

    void push(const T& v) {
        if (size_ == cap_) grow();
        data_[size_++] = v;
    }
    T& back() { return data_[size_ - 1]; }
    // ...unless the document it serves is larger still.
    void keepUpTo(size_t bytes) { keepLimit_ = std::max(kKept, bytes); }
    T* pushUninitialized() {
        if (size_ == cap_) grow();
        return &data_[size_++];
    }
    void pop() { --size_; }
    size_t size() const { return size_; }
    void resize(size_t n) { size_ = n; } // shrinking only
    T* data() { return data_; }
    void clear() { size_ = 0; }

private:
    static constexpr size_t kMapped = size_t(256) << 10;
    static constexpr size_t kKept = size_t(4) << 20; // larger scratch goes back to the system...
    static constexpr size_t kHugePage = size_t(2) << 20;
    void grow() {
        size_t cap = cap_ ? cap_ * 2 : 256;
        const size_t bytes = cap * sizeof(T);
        void* p;
        if (mapped_) {
            p = ::mremap(data_, cap_ * sizeof(T), bytes, MREMAP_MAYMOVE);
            if (p == MAP_FAILED) throw std::bad_alloc();
        } else if (bytes >= kMapped) {
            p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            if (size_) std::memcpy(p, data_, size_ * sizeof(T));
            std::free(data_);
            mapped_ = true;
        } else {
            p = std::realloc(data_, bytes);
            if (!p) throw std::bad_alloc();
        }
        if (mapped_ && bytes >= kHugePage) ::madvise(p, bytes, MADV_HUGEPAGE); // fewer, cheaper faults
        data_ = static_cast<T*>(p);
        cap_ = cap;
    }
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t cap_ = 0;
    bool mapped_ = false;
    Arena::Scratch* keep_ = nullptr;
    size_t keepLimit_ = kKept;
};

// One parse run over a text: the arena that receives the nodes, the containers suspended while a
// nested one is scanned, and the children not yet placed in child blocks. A container's children
// wait on one stack (the container itself, when nested, waits among its parent's) and are moved
// into one node block of the arena when it closes; parent links are written at that point, when
// the parent's place is final.
class ParseRun {
public:
    ParseRun(const char16_t* text, int64_t length, Arena& arena, bool link, bool copyTokens)
        : t_(text), len_(length), arena_(arena), link_(link), copy_(copyTokens), pending_(&arena.scratch()) {}
    ~ParseRun() { pending_.keepUpTo(arena_.bytes()); }

    // One container scan from start + 1 into `node` (see rg_TolvarJSONLei::parseContainer). With
    // keepBaseChildren the children found for `node` stay pending until finishBase().
    int64_t scan(int64_t start, Node* node, int32_t depth, bool keepBaseChildren);
    // Places the pending children of the node scanned with keepBaseChildren.
    void finishBase(Node* node) {
        base_ = node;
        placeChildren(kBase, 0);
    }

private:
    struct View {
        const char16_t* p = nullptr;
        size_t n = 0;
    };
    // What a container needs to resume after a nested container: the rest of its state is known
    // at that point (a pending key was given to the nested container, a child was just read).
    struct Suspended {
        size_t node; // index into pending_, or kBase
        int64_t mark;
        int64_t quoteStart;
        size_t childBegin;
        int32_t depth;
        char16_t quoteChar;
    };

    // Characters from..to inclusive, clamped to the text, trimmed of code units <= 0x20.
    View slice(int64_t from, int64_t to) const {
        if (from < 0) from = 0;
        if (to >= len_) to = len_ - 1;
        if (to < from) return {};
        const char16_t* b = t_ + from;
        const char16_t* e = t_ + to + 1;
        while (b < e && *b <= 0x20)
            ++b;
        while (e > b && e[-1] <= 0x20)
            --e;
        return {b, static_cast<size_t>(e - b)};
    }

    static constexpr size_t kBase = SIZE_MAX;
    // Storage of a waiting child: a node's bytes (moved by memcpy into its block).
    struct alignas(Node) NodeBytes {
        unsigned char b[sizeof(Node)];
    };
    Node* at(size_t i) { return i == kBase ? base_ : reinterpret_cast<Node*>(pending_.data() + i); }

    __attribute__((always_inline)) void addChild(View key, View value, int32_t type, int32_t depth = 0) {
        Node& n = *reinterpret_cast<Node*>(pending_.pushUninitialized());
        uint8_t flags = 0;
        uint16_t gap = 0;
        const char16_t* text;
        // Views into the source text; a key and a value too far apart for the gap field (or in
        // an order the views cannot express) are copied into the arena, one after the other. When
        // the document does not keep the text, every token is copied (key and value in one run).
        if (copy_) {
            if (key.n && key.p == value.p && key.n <= value.n) {
                text = arena_.copyText(value.p, value.n);
                flags = NodeAccess::kKeyInValue;
            } else {
                text = arena_.copyTexts(key.p, key.n, value.p, value.n);
            }
        } else if (key.n == 0) {
            text = value.p;
        } else if (key.p == value.p && key.n <= value.n) {
            // Both cut from one quoted run: the key is a prefix of the value.
            text = value.p;
            flags = NodeAccess::kKeyInValue;
        } else if (value.n == 0) {
            text = key.p;
        } else if (value.p >= key.p + key.n && value.p - (key.p + key.n) <= 0xFFFF) {
            text = key.p;
            gap = static_cast<uint16_t>(value.p - (key.p + key.n));
        } else {
            text = arena_.copyTexts(key.p, key.n, value.p, value.n);
        }
        NodeAccess::init(n, text, static_cast<uint32_t>(key.n), gap, static_cast<uint32_t>(value.n), nullptr,
                         depth, static_cast<int8_t>(type), flags);
    }

    void placeChildren(size_t node, size_t begin);
    void linkMoved(Node* children, size_t count);

    const char16_t* t_;
    int64_t len_;
    Arena& arena_;
    bool link_;
    bool copy_;            // tokens copied into the arena (else views into the text)
    Node* base_ = nullptr; // the node the current scan started in
    PodStack<NodeBytes> pending_;
    PodStack<Suspended> suspended_;
};

// Moves the waiting children from `begin` on into the node's child block. A node without children
// gets one node block; a base node that has children already (parseContainer into a filled node)
// gets a pointer block to its old children and to the new ones, placed side by side.
void ParseRun::placeChildren(size_t index, size_t begin) {
    const size_t added = pending_.size() - begin;
    if (added == 0) return;
    Node* node = at(index);
    const Node* waiting = at(begin);
    const uint32_t old = NodeAccess::count(*node);
    Node* placed;
    if (old == 0) {
        auto* b = static_cast<ChildBlock*>(arena_.allocRecord(ChildBlock::nodeBytesFor(added)));
        b->count = static_cast<uint32_t>(added);
        b->capacity = static_cast<uint32_t>(added);
        placed = b->nodes();
        std::memcpy(static_cast<void*>(placed), waiting, added * sizeof(Node));
        if (NodeAccess::flags(*node) & NodeAccess::kOwnsChildren) std::free(NodeAccess::children(*node));
        NodeAccess::flags(*node) = static_cast<uint8_t>(
            (NodeAccess::flags(*node) & ~NodeAccess::kOwnsChildren) | NodeAccess::kInlineChildren);
        NodeAccess::children(*node) = b;
    } else {
        placed = static_cast<Node*>(arena_.allocRecord(added * sizeof(Node)));
        std::memcpy(static_cast<void*>(placed), waiting, added * sizeof(Node));
        const size_t total = old + added;
        auto* b = static_cast<ChildBlock*>(arena_.allocRecord(ChildBlock::bytesFor(total)));
        b->count = static_cast<uint32_t>(total);
        b->capacity = static_cast<uint32_t>(total);
        for (uint32_t i = 0; i < old; ++i)
            b->slots()[i] = NodeAccess::slotAt(*node, i);
        for (size_t i = 0; i < added; ++i)
            b->slots()[old + i] = reinterpret_cast<Slot*>(&placed[i]);
        if (NodeAccess::flags(*node) & NodeAccess::kOwnsChildren) std::free(NodeAccess::children(*node));
        NodeAccess::flags(*node) &=
            static_cast<uint8_t>(~(NodeAccess::kOwnsChildren | NodeAccess::kInlineChildren));
        NodeAccess::children(*node) = b;
    }
    if (link_) {
        // A nested container still waits to move itself: its children are linked when it does.
        if (index == kBase)
            for (size_t i = 0; i < added; ++i)
                NodeAccess::parent(placed[i]) = node;
        linkMoved(placed, added);
    }
    pending_.resize(begin);
}

// Children that just reached their final place: their own children point at them.
void ParseRun::linkMoved(Node* children, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Node& c = children[i];
        for (uint32_t k = 0, n = NodeAccess::count(c); k < n; ++k)
            NodeAccess::parent(*NodeAccess::childAt(c, k)) = &c;
    }
}

// The container scan, one hot loop. The state of the container being scanned lives in locals; a
// nested container suspends it. For each character, the first that applies:
//   - a backslash skips the next character, whatever it is (the backslash stays in the token);
//   - before the container's own bracket only brackets count: `{` `[` is the own bracket, `}` `]`
//     ends the scan;
//   - inside quotes only the opening quote character counts (it closes the token);
//   - `{` `[` opens a nested container, which takes the pending key;
//   - a quote opens a token, or, after one was closed and before the next delimiter, closes it
//     again measured from the same opening quote; the other quote character is plain text;
//   - `:` `,` `}` `]` run the delimiter step below;
//   - anything else belongs to a bare token, cut out by position at the next delimiter.
// Tokens are cut out of the text only when a delimiter or a closing quote completes them.
int64_t ParseRun::scan(int64_t start, Node* base, int32_t baseDepth, bool keepBaseChildren) {
    const char16_t* const t = t_;
    const int64_t len = len_;
    suspended_.clear();
    base_ = base;

    size_t node = kBase; // the container being scanned
    int32_t depth = baseDepth;
    size_t childBegin = keepBaseChildren ? 0 : pending_.size();
    int64_t mark = -1;       // -1 until the own bracket; then the last structural mark
    int64_t quoteStart = -1; // opening quote of the current quoted token, until the next delimiter
    bool inQuotes = false;
    char16_t quoteChar = u'"';
    bool keyPending = false;
    View pending;            // the member's first token
    bool afterChild = false; // a nested container has just been read

    int64_t pos = start + 1;
    for (;;) {
        if (pos >= len) break;
        if (inQuotes) {
            // Inside quotes only a backslash and the opening quote character mean anything.
            pos = skipQuoted(t, pos, len, quoteChar);
            if (pos >= len) break;
            if (t[pos] == u'\\') {
                pos += 2;
                continue;
            }
            inQuotes = false;
            View token{t + quoteStart, static_cast<size_t>(pos - quoteStart + 1)};
            if (!keyPending) {
                pending = token;
                keyPending = true;
            } else {
                addChild(pending, token, Quoted);
                keyPending = false;
            }
            ++pos;
            continue;
        }
        if (mark == -1) {
            pos = skipToBracket(t, pos, len);
            if (pos >= len) break;
            const char16_t c = t[pos];
            if (c == u'\\') {
                pos += 2;
                continue;
            }
            if (c == u'}' || c == u']') {
                if (!keepBaseChildren) placeChildren(node, childBegin);
                return pos;
            }
            mark = pos;
            NodeAccess::type(*at(node)) = c == u'{' ? Object : Array;
            NodeAccess::depth(*at(node)) = depth;
            ++pos;
            continue;
        }
        pos = skipOrdinary(t, pos, len);
        if (pos >= len) break;
        const char16_t c = t[pos];
        switch (c) {
        case u'\\':
            pos += 2;
            continue;
        case u'{':
        case u'[': {
            View key;
            if (keyPending) key = pending;
            const int32_t d = depth == INT32_MAX ? INT32_MAX : depth + 1;
            addChild(key, {}, c == u'{' ? Object : Array, d);
            suspended_.push(Suspended{node, mark, quoteStart, childBegin, depth, quoteChar});
            node = pending_.size() - 1;
            depth = d;
            childBegin = pending_.size();
            mark = pos;
            quoteStart = -1;
            keyPending = false;
            afterChild = false;
            ++pos;
            continue;
        }
        case u'"':
        case u'\'':
            if (quoteStart == -1) {
                quoteStart = pos;
                inQuotes = true;
                quoteChar = c;
            } else if (c == quoteChar) {
                // Another closing quote, measured from the same opening quote.
                View token{t + quoteStart, static_cast<size_t>(pos - quoteStart + 1)};
                if (!keyPending) {
                    pending = token;
                    keyPending = true;
                } else {
                    addChild(pending, token, Quoted);
                    keyPending = false;
                }
            }
            ++pos;
            continue;
        default:
            break;
        }

        // The delimiter step for : , } ] outside quotes, in five phases: choose the new mark (and
        // emit what the delimiter completes), drop a closed quote, skip the tail after a nested
        // container, cut the tail token, end the container at a closer.
        const bool closing = c == u'}' || c == u']';
        bool ended = closing;
        bool tail = true; // whether the tail phase runs
        bool closedAtBracket = false, skipTail = false;
        // Choosing the new mark: the first case that applies wins.
        int64_t newMark;
        bool toTail = false;
        if (c == u':') {
            newMark = keyPending ? pos : mark;
        } else if (afterChild) {
            newMark = keyPending ? mark : pos;
        } else if (!keyPending && quoteStart != -1) {
            newMark = pos;
        } else if (!keyPending) { // a keyless bare value
            if (mark < pos - 1) {
                pending = slice(mark + 1, pos - 1);
                if (pending.n) addChild({}, pending, Bare);
            }
            newMark = pos;
            skipTail = true;
        } else if (quoteStart != -1) { // a quoted token with no partner
            addChild({}, pending, Quoted);
            keyPending = false;
            newMark = pos;
        } else { // a key waiting for a bare value: straight to the tail phase
            newMark = mark;
            toTail = true;
        }
        if (!toTail) {
            // Dropping a closed quote: `:` and `,` end the step here.
            mark = newMark;
            if (quoteStart != -1) {
                quoteStart = -1;
                if (!closing) {
                    ++pos;
                    continue;
                }
                closedAtBracket = true;
            }
            // After a nested container there is no tail token.
            if (afterChild) {
                afterChild = false;
                tail = false;
            }
        }
        // The tail token: from after the mark to before the delimiter, a key or a bare value.
        if (tail) {
            if (closedAtBracket || skipTail) {
                // cleared
            } else {
                const int64_t from = mark + 1, to = pos - 1;
                if (!keyPending) {
                    pending = slice(from, to);
                    keyPending = true;
                } else {
                    keyPending = false;
                    if (from <= to) addChild(pending, slice(from, to), Bare);
                }
                mark = pos;
            }
        }
        // A closer ends the container; its parent resumes after it.
        if (ended) {
            arena_.setProgress(pos, len);
            if (suspended_.size() == 0) {
                if (!keepBaseChildren) placeChildren(node, childBegin);
                return pos;
            }
            placeChildren(node, childBegin);
            const Suspended& s = suspended_.back();
            node = s.node;
            mark = s.mark;
            quoteStart = s.quoteStart;
            childBegin = s.childBegin;
            depth = s.depth;
            quoteChar = s.quoteChar;
            suspended_.pop();
            keyPending = false;
            afterChild = true;
        }
        ++pos;
    }
    // The text ran out: every open container ends here.
    while (suspended_.size()) {
        placeChildren(node, childBegin);
        node = suspended_.back().node;
        childBegin = suspended_.back().childBegin;
        suspended_.pop();
    }
    if (!keepBaseChildren) placeChildren(node, childBegin);
    return len - 1;
}

} // namespace detail

namespace {
const char16_t kEmptyText[] = u"{}";
}

int32_t rg_TolvarJSONLei::parseText(CWStringView text, int32_t skipParentLinks) {
    if (text.empty()) text = CWStringView(kEmptyText, 2);
    // A text taken from this document's own tree would be released (or overwritten) below.
    CWString own;
    if ((arena_ && arena_->contains(text.data())) || (NodeAccess::flags(root_) & NodeAccess::kTreeOnHeap) ||
        (source_ && text.data() >= sourceChars_ && text.data() < sourceChars_ + sourceBytes_ / 2)) {
        own.assign(text);
        text = own;
    }
    releaseTree();
    if (text.size() >= (uint64_t(1) << 32)) text = CWStringView(); // refused: see the class comment
    // The caller keeps its text: the tokens are copied into the arena.
    return parseHeld(text.data(), text.size(), skipParentLinks, true);
}

int32_t rg_TolvarJSONLei::parseSharedText(std::shared_ptr<const CWString> text, int32_t skipParentLinks) {
    const char16_t* data = kEmptyText;
    size_t n = 2;
    if (text && !text->empty()) {
        data = text->data();
        n = text->size();
    }
    if (n >= (uint64_t(1) << 32)) n = 0;          // refused: see the class comment
    std::shared_ptr<const CWString> share = text; // kept before the old tree (maybe on the same text) goes
    releaseTree();
    source_ = std::move(share);
    sourceBytes_ = text ? text->size() * sizeof(char16_t) : 0;
    sourceChars_ = text ? text->data() : nullptr;
    return parseHeld(data, n, skipParentLinks, false);
}

// Parses `textData` into the released root; with copyTokens the keys and values are copied into
// the arena, otherwise they are views into the text (which source_ keeps).
int32_t rg_TolvarJSONLei::parseHeld(const char16_t* textData, size_t textLength, int32_t skipParentLinks,
                                    bool copyTokens) {
    // The root: reset, keyed "Tolvar·JSON".
    NodeAccess::text(root_) = detail::kRootKey;
    NodeAccess::keyLen(root_) = detail::kRootKeyLen;
    if (skipParentLinks) NodeAccess::flags(root_) |= NodeAccess::kTreeOnHeap; // edits cannot find us

    if (!arena_) arena_ = std::make_unique<detail::Arena>();
    text_ = textData;
    length = textLength;
    const int64_t len = static_cast<int64_t>(length);
    {
        arena_->setProgress(0, len);
        detail::ParseRun run(text_, len, *arena_, skipParentLinks == 0, copyTokens);
        // Top-level values one after another, all into the root. The next opening bracket is
        // searched for again only once the scan has passed the one found before.
        int64_t p = -1;
        int64_t next = detail::findOpenBracket(text_, 0, len);
        topLevelValues_ = 0;
        while (next < len) {
            p = run.scan(p, &root_, 0, true);
            ++topLevelValues_;
            if (p >= next) next = detail::findOpenBracket(text_, p + 1, len);
        }
        run.finishBase(&root_);
    }
    arena_->setProgress(0, 0);
    arena_->trimSpare();
    text_ = nullptr;
    length = 0;
    return root_.nodeType();
}

int64_t rg_TolvarJSONLei::parseContainer(int64_t start, rg_TolvarJSONJieDian& node, int32_t depth) {
    if (!arena_) arena_ = std::make_unique<detail::Arena>();
    const int64_t len = static_cast<int64_t>(std::min<uint64_t>(length, INT64_MAX));
    if (!text_ || start + 1 >= len) return len - 1;
    detail::ParseRun run(text_, len, *arena_, true, !source_);
    return run.scan(start, &node, depth, false);
}

CWString rg_TolvarJSONLei::sliceTrimmed(int64_t from, int64_t to) const {
    const int64_t len = static_cast<int64_t>(std::min<uint64_t>(length, INT64_MAX));
    if (!text_) return CWString();
    if (from < 0) from = 0;
    if (to >= len) to = len - 1;
    if (to < from) return CWString();
    return trimText(CWStringView(text_ + from, static_cast<size_t>(to - from + 1)));
}

} // namespace rg_Tolvar_JSON
