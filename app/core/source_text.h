// SourceText: a slot's source text, immutable and shared. The slot, the document parsed from it
// (whose keys and values point into it), an undo entry and the background writer each hold a
// share, so the text exists once however many of them keep it.
//
// A value type: assignment replaces the share, never the characters another holder sees. Any
// thread may read a share it holds.
#pragma once

#include <memory>
#include <utility>

#include "runtime/types.h"

namespace rg_Korrin_ChengXu {

class SourceText {
public:
    SourceText() = default;
    SourceText(CWString&& text) : text_(std::make_shared<const CWString>(std::move(text))) {}
    SourceText(const CWString& text) : text_(std::make_shared<const CWString>(text)) {}
    SourceText& operator=(CWString&& text) { return *this = SourceText(std::move(text)); }
    SourceText& operator=(const CWString& text) { return *this = SourceText(text); }

    const CWString& str() const { return text_ ? *text_ : none(); }
    operator const CWString&() const { return str(); }
    size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }
    void clear() { text_.reset(); }
    // The share itself, for a document that points into the text or a thread that writes it.
    const std::shared_ptr<const CWString>& share() {
        if (!text_) text_ = std::make_shared<const CWString>();
        return text_;
    }

    friend bool operator==(const SourceText& a, const CWString& b) { return a.str() == b; }

private:
    static const CWString& none() {
        static const CWString nothing;
        return nothing;
    }
    std::shared_ptr<const CWString> text_;
};

} // namespace rg_Korrin_ChengXu
