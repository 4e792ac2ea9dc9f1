// Parsing a shared source text (parseSharedText): the tree's keys and values are views into the
// text the document keeps a share of. The trees must be those parseText builds, the views must
// outlive the caller's share, and edits, copies, moves and re-parses must keep working.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "json_test_util.h"
#include "json/document.h"

using namespace rg_Tolvar_JSON;
using json_test::dump;
using json_test::U8;
using json_test::W;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<const CWString> shared(const CWString& text) {
    return std::make_shared<const CWString>(text);
}

// Node by node without recursion: type, depth, key, value, child count (keys of array elements
// included), and every parent link pointing at the node of its own tree.
bool identical(const rg_TolvarJSONJieDian& a, const rg_TolvarJSONJieDian& b, std::string* where) {
    std::vector<std::pair<const rg_TolvarJSONJieDian*, const rg_TolvarJSONJieDian*>> stack{{&a, &b}};
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        if (x->nodeType() != y->nodeType() || x->depth() != y->depth() || x->keyText() != y->keyText() ||
            x->valueText() != y->valueText() || x->childCount() != y->childCount() ||
            x->isEmptyObject() != y->isEmptyObject()) {
            *where = "key [" + U8(x->keyText()) + "]/[" + U8(y->keyText()) + "] value [" +
                     U8(x->valueText()) + "]/[" + U8(y->valueText()) + "] type " +
                     std::to_string(x->nodeType()) + "/" + std::to_string(y->nodeType()) + " depth " +
                     std::to_string(x->depth()) + "/" + std::to_string(y->depth());
            return false;
        }
        for (int32_t i = 0; i < x->childCount(); ++i) {
            if (x->child(i)->parent() != x || y->child(i)->parent() != y) {
                *where = "parent link of [" + U8(x->child(i)->keyText()) + "]";
                return false;
            }
            stack.push_back({x->child(i), y->child(i)});
        }
    }
    return true;
}

void expectSameAsCopyingParse(const CWString& text, const std::string& name) {
    rg_TolvarJSONLei copying, sharing;
    const int32_t a = copying.parseText(text);
    const int32_t b = sharing.parseSharedText(shared(text));
    EXPECT_EQ(a, b) << name;
    EXPECT_EQ(copying.topLevelValueCount(), sharing.topLevelValueCount()) << name;
    std::string where;
    EXPECT_TRUE(identical(copying.root(), sharing.root(), &where)) << name << ": " << where;
}

// Texts that exercise every way a token is cut: keys and values near and far apart, keys that are
// a prefix of their value, escapes, stray closers, several top-level values, unterminated text.
const char* const kTexts[] = {
    "",
    "{}",
    "abc",
    "{name:'Tom', \"tags\":[1, two, \"3\"], \"a\":1, \"a\":2, \"x\"}",
    "{'a':1, \"a\":2, a:3}",
    "{\"n\":007, \"x\":1e999, \"s\":\"a\\\"b\"}",
    "{\"s\":\"x\\\"y\", \"t\":'it\"s'}",
    "{\"a\":1} [2,3]",
    "{\"a\":{\"b\":[]}}",
    "{\"a\":1",
    "{\"a\":\"x\"",
    "{\"a\":}",
    "{\"a\": }",
    "{:1}",
    "[\"a\":1]",
    "{a b: c d}",
    "{\"a\" \"b\"}",
    "[\"\"\"\"\"\"\"]",
    "{\"k\"  \t\r\n :  \t \"v\"  , \"k2\"\n:\n[1,{\"x\":'y'}]}",
    "}]{\"a\":[1,2}]",
    "{\"a\\\\\":\"\\\\\", b\\:c:d}",
    "[[[[[[[[[[1]]]]]]]]]]",
};

TEST(shared_text, trees_match_the_copying_parse) {
    for (const char* t : kTexts)
        expectSameAsCopyingParse(W(t), t);
}

TEST(shared_text, key_and_value_far_apart) {
    // More white space between a key and its value than the node's gap field holds.
    for (size_t spaces : {size_t(65534), size_t(65535), size_t(65536), size_t(200000)}) {
        CWString text = u"{\"key\":";
        text.append(spaces, u' ');
        text += u"\"value\", other:";
        text.append(spaces, u'\n');
        text += u"bare}";
        expectSameAsCopyingParse(text, "spaces " + std::to_string(spaces));
        rg_TolvarJSONLei doc;
        doc.parseSharedText(shared(text));
        ASSERT_EQ(doc.root().childCount(), 2);
        EXPECT_EQ(doc.root().child(0)->keyText(), u"\"key\"");
        EXPECT_EQ(doc.root().child(0)->valueText(), u"\"value\"");
        EXPECT_EQ(doc.root().child(1)->keyText(), u"other");
        EXPECT_EQ(doc.root().child(1)->valueText(), u"bare");
    }
}

TEST(shared_text, corpus_trees_match_the_copying_parse) {
    size_t files = 0;
    for (const char* dir : {"jsontestsuite", "bench"}) {
        for (const auto& e : fs::recursive_directory_iterator(json_test::corpus(dir))) {
            if (!e.is_regular_file()) continue;
            std::string ext = e.path().extension().string();
            if (ext != ".json" && ext != ".ndjson") continue;
            expectSameAsCopyingParse(W(json_test::readFile(e.path())), e.path().filename().string());
            ++files;
        }
    }
    EXPECT_GT(files, 300u);
}

TEST(shared_text, views_outlive_the_callers_share) {
    auto text = std::make_shared<CWString>(W("{\"a\":[1, 'two', {\"b\":null}], c : d }"));
    rg_TolvarJSONLei doc;
    doc.parseSharedText(text);
    const std::string before = dump(doc.root());
    const CWString json = toJsonText(doc.root(), false);
    EXPECT_EQ(doc.sourceBytes(), text->size() * sizeof(char16_t));
    text.reset(); // the caller lets go; the document keeps its share
    EXPECT_EQ(dump(doc.root()), before);
    EXPECT_EQ(toJsonText(doc.root(), false), json);
}

TEST(shared_text, owned_text_is_out_of_the_callers_reach) {
    CWString text = W("{\"a\":[1, 'two'], c : d }");
    const CWString original = text;
    rg_TolvarJSONLei doc;
    doc.parseOwnedText(std::move(text));
    const CWString json = toJsonText(doc.root(), true);
    text.assign(original.size(), u'#'); // the caller's variable is its own again
    EXPECT_EQ(toJsonText(doc.root(), true), json);
    ASSERT_TRUE(doc.sourceText());
    EXPECT_EQ(*doc.sourceText(), original); // a read-only share for the caller
    rg_TolvarJSONLei copying;
    copying.parseText(original);
    std::string where;
    EXPECT_TRUE(identical(copying.root(), doc.root(), &where)) << where;
}

TEST(shared_text, copying_parse_holds_no_share) {
    auto text = shared(W("{\"a\":1}"));
    rg_TolvarJSONLei doc;
    doc.parseSharedText(text);
    EXPECT_EQ(text.use_count(), 2);
    doc.parseText(W("[1]"));
    EXPECT_EQ(text.use_count(), 1);
    EXPECT_EQ(doc.sourceBytes(), 0u);
    doc.parseSharedText(text);
    doc.reset();
    EXPECT_EQ(text.use_count(), 1);
    EXPECT_EQ(doc.root().childCount(), 0);
}

TEST(shared_text, null_and_empty_texts_parse_as_empty_object) {
    rg_TolvarJSONLei doc;
    EXPECT_EQ(doc.parseSharedText(nullptr), Object);
    EXPECT_EQ(doc.root().childCount(), 0);
    EXPECT_EQ(doc.root().keyText(), u"Tolvar\u00B7JSON");
    EXPECT_EQ(doc.parseSharedText(shared(CWString())), Object);
    EXPECT_EQ(doc.root().childCount(), 0);
}

TEST(shared_text, reparse_of_the_same_share_and_of_a_view_into_it) {
    auto text = shared(W("{\"k\":\"[1,2,3]\", \"n\":5}"));
    rg_TolvarJSONLei doc;
    doc.parseSharedText(text);
    doc.parseSharedText(text); // the old tree's share is the new one's
    EXPECT_EQ(dump(doc.root()), json_test::parseDump("{\"k\":\"[1,2,3]\", \"n\":5}"));
    EXPECT_EQ(text.use_count(), 2);
    // A view into the shared text, after the caller dropped its share: the document's last share
    // goes with the old tree, so parseText must take the view's characters first.
    CWStringView inner = doc.root().child(0)->valueText();
    text.reset();
    EXPECT_EQ(doc.parseText(inner), Array);
    EXPECT_EQ(dump(doc.root()), json_test::parseDump("\"[1,2,3]\""));
    EXPECT_EQ(doc.root().childCount(), 3);
}

void editSome(rg_TolvarJSONJieDian& root) {
    setValueText(*root.child(0), u"42", true);
    setKeyText(*root.child(1)->child(0), u"renamed", false);
    appendMember(*root.child(1), u"e", u"[1,2]");
    removeFromParent(*root.child(2));
}

TEST(shared_text, edits_copies_and_moves) {
    const CWString source = W("{\"a\":1, \"b\":{\"c\":'x'}, \"d\":[true]}");
    rg_TolvarJSONLei reference;
    reference.parseText(source);
    editSome(reference.root());
    const CWString expected = toJsonText(reference.root(), true);
    EXPECT_NE(expected.find(u"renamed"), CWString::npos);

    auto text = std::make_shared<CWString>(source);
    auto doc = std::make_unique<rg_TolvarJSONLei>();
    doc->parseSharedText(text);
    text.reset();
    rg_TolvarJSONJieDian& root = doc->root();
    editSome(root);
    EXPECT_EQ(toJsonText(root, true), expected);
    std::string where;
    EXPECT_TRUE(identical(reference.root(), root, &where)) << where;

    rg_TolvarJSONLei copy(*doc);
    rg_TolvarJSONLei moved(std::move(*doc));
    doc.reset(); // the moved-from document goes; the moved tree keeps its share
    EXPECT_EQ(toJsonText(copy.root(), true), expected);
    EXPECT_EQ(toJsonText(moved.root(), true), expected);
    EXPECT_EQ(moved.root().child(0)->parent(), &moved.root());

    // A parsed node copied onto the heap keeps its texts after its document is gone.
    auto text2 = shared(W("{\"k\":  \"v\"}"));
    rg_TolvarJSONJieDian node;
    {
        rg_TolvarJSONLei temp;
        temp.parseSharedText(text2);
        node = *temp.root().child(0);
    }
    text2.reset();
    EXPECT_EQ(node.keyText(), u"\"k\"");
    EXPECT_EQ(node.valueText(), u"\"v\"");
}

TEST(shared_text, skipped_parent_links) {
    const CWString text = W("{\"a\":[1,{\"b\":2}]}");
    rg_TolvarJSONLei copying, sharing;
    copying.parseText(text, 1);
    sharing.parseSharedText(shared(text), 1);
    EXPECT_EQ(dump(copying.root()), dump(sharing.root()));
    EXPECT_EQ(sharing.root().child(0)->parent(), nullptr);
    EXPECT_EQ(sharing.root().child(0)->child(1)->child(0)->parent(), nullptr);
}

} // namespace

namespace {

// Edits of children a parse placed side by side, with both parse forms: slots stay the nodes they
// hold, removal and appending keep the order and the parent links, and the result matches the
// same edits written out by hand.
TEST(shared_text, edits_of_children_a_parse_placed) {
    const CWString source = W("[1, 2, 3, {\"a\":[4, 5, 6], \"b\":7}, 8]");
    rg_TolvarJSONLei written;
    written.parseText(W("[2,3,{\"a\":[4,6,9],\"c\":7},8,10]"));
    const CWString expected = toJsonText(written.root(), true);
    for (bool share : {false, true}) {
        rg_TolvarJSONLei doc;
        if (share)
            doc.parseSharedText(std::make_shared<const CWString>(source));
        else
            doc.parseText(source);
        rg_TolvarJSONJieDian& root = doc.root();
        for (int32_t i = 0; i < root.childCount(); ++i) {
            EXPECT_EQ(&root.slot(i)->node, root.child(i));
            EXPECT_EQ(root.child(i)->parent(), &root);
        }
        rg_TolvarJSONJieDian* obj = root.child(3);
        rg_TolvarJSONJieDian* inner = obj->child(0);
        EXPECT_EQ(inner->parent(), obj);
        EXPECT_EQ(inner->child(2)->parent(), inner);

        ASSERT_TRUE(inner->removeSlotAt(1)); // the middle one of a placed block
        EXPECT_FALSE(inner->removeSlotAt(2));
        rg_TolvarJSONJieDian* added = inner->appendNewChild();
        added->setValueRaw(u"9");
        EXPECT_EQ(added->parent(), inner);
        ASSERT_TRUE(root.removeSlotAt(0));
        root.appendNewChild()->setValueRaw(u"10");
        setKeyText(*obj->child(1), u"c", false);
        EXPECT_EQ(toJsonText(root, true), expected) << share;
        for (int32_t i = 0; i < root.childCount(); ++i) {
            EXPECT_EQ(&root.slot(i)->node, root.child(i));
            EXPECT_EQ(root.child(i)->parent(), &root);
        }
        EXPECT_EQ(root.child(2)->child(0)->parent(), root.child(2));

        // A copy of the edited document, then releasing the edited one.
        rg_TolvarJSONLei copy(doc);
        doc.reset();
        EXPECT_EQ(toJsonText(copy.root(), true), expected);
    }
}

} // namespace
