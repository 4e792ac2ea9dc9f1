// Faults the journey test found, each as the shortest window session that shows it. Those not
// mended yet are marked QEXPECT_FAIL (an unexpected pass then says the mark can go).
#include <memory>

#include <QTest>

#include "app/main_window.h"
#include "app_test_base.h"
#include "text/ui/rich_edit.h"
#include "json/document.h"
#include "json/node.h"

using namespace rg_Korrin_ChengXu;
using namespace app_test;
using M = rg_ShuCaiChanLei;
using Node = rg_Tolvar_JSON::rg_TolvarJSONJieDian;

class JourneyRegressionsTest : public AppTestBase {
    Q_OBJECT

    static CWString compact(rg_ZhuChuangKou1& w) {
        return rg_Tolvar_JSON::toJsonText(w.current()->document.root(), true);
    }

private slots:
    void init() { setUpEnvironment(); }
    void cleanup() { tearDownEnvironment(); }

    // A member below a keyless top-level member: in the KorrinJSON mode its path is "//" + ".k",
    // whose first segment is exactly "//" and is dropped, so the path names "k" at the top level.
    void korrinPathUnderAKeylessMember() {
        auto w = shownWindow();
        // 新建 on the top item with an empty key, then 新建 on that member: {:{"新键":"值2"}}.
        platform_->inputAnswers = {CWString(), CWString(u"新键")};
        store(*w).setSelection(0);
        w->onTreeMenuCommand(M::kCreate);
        w->onTreeMenuCommand(M::kCreate);
        const int32_t item = itemWithText(*w, u"新键:\"值2\"");
        QVERIFY(item > 0);
        Node* own = nullptr;
        CWString timing;
        w->current()->document.readAtPath(store(*w).pathOfItem(item, 0), own, true, true, timing);
        QVERIFY(own != nullptr && !own->isEmptyObject());
        for (int mode = 1; mode < 3; ++mode) {
            const CWString path = store(*w).pathOfItem(item, mode);
            Node* holder = nullptr;
            w->current()->document.readAtPath(path, holder, true, true, timing);
            QVERIFY2(holder == own, qPrintable(rg_Korrin_ChuangKou::toQString(path)));
        }
    }

    // "修改键值" on the top item with a bare scalar in the pane made a document whose saved text
    // ("s") read back as an empty document at the next start; such a text is refused now.
    void scalarRootValueSurvivesARestart() {
        auto w = parsedWindow(u"{\"a\":1}");
        store(*w).setSelection(0);
        w->current()->pane->setText(u"s");
        w->onTreeMenuCommand(M::kSetValue);
        // Refused: the document stays, the status bar says why.
        const CWString before = compact(*w);
        QCOMPARE(before, CWString(u"{\"a\":1}"));
        QVERIFY(w->statusText(Window::kColOther).starts_with(u"顶级节点的值必须是对象或数组"));
        w->current()->pane->setText(u"[7]");
        w->onTreeMenuCommand(M::kSetValue);
        QCOMPARE(compact(*w), CWString(u"[7]"));
        w->close();
        w.reset();
        auto again = shownWindow();
        QCOMPARE(compact(*again), CWString(u"[7]"));
    }

    // After a parse the top item stayed selected and the pane kept the previous document's text;
    // "修改键值" on the top item then wrote that stale text over the new document.
    void setValueAfterAParseDoesNotUseTheStalePane() {
        auto w = parsedWindow(u"{\"old\":1}");
        store(*w).setSelection(1);
        store(*w).setSelection(0); // the pane shows {"old":1}
        platform_->clipboard = u"{\"new\":[1,2,3]}";
        click(w->clipboardParseButton);
        QCOMPARE(compact(*w), CWString(u"{\"new\":[1, 2, 3]}"));
        // The new tree starts without a selection and an empty pane: nothing stale to store.
        QCOMPARE(store(*w).getSelection(), -1);
        QCOMPARE(w->current()->pane->text(), CWString());
        w->onTreeMenuCommand(M::kSetValue);
        QCOMPARE(compact(*w), CWString(u"{\"new\":[1, 2, 3]}"));
    }

    // With "解析到树时自动USC2解码" checked the document holds the decoded text; an edited slot was
    // saved as that document's JSON, and the next start decoded it a second time. It is saved now
    // so that the decode gives the document's JSON back.
    void decodedSlotIsNotDecodedAgainAfterARestart() {
        auto w = shownWindow();
        w->onTreeMenuCommand(M::kDecodeOnParse);
        QVERIFY(w->treeMenu().isChecked(M::kDecodeOnParse));
        platform_->clipboard = u"{\"a\":\"\\u005Cu0041\"}"; // \u005C is a backslash
        click(w->clipboardParseButton);
        QCOMPARE(compact(*w), CWString(u"{\"a\":\"\\u0041\"}"));
        platform_->inputAnswers = {CWString(u"b")};
        store(*w).setSelection(1);
        w->onTreeMenuCommand(M::kRenameKey);
        const CWString before = compact(*w);
        QCOMPARE(before, CWString(u"{\"b\":\"\\u0041\"}"));
        w->close();
        w.reset();
        auto again = shownWindow();
        QVERIFY(again->treeMenu().isChecked(M::kDecodeOnParse));
        QCOMPARE(compact(*again), before);
    }

    // A decoded "\u0000" ends the decoded copy, so with "解析到树时自动USC2解码" checked the tree shows
    // only what comes before it. The slot file must keep the whole text through toggles and
    // restarts (the long soak once seemed to show it lost; that was the test's own bookkeeping).
    void decodedZeroCharacterKeepsTheSlotFileWhole() {
        const CWString text = u"{\"a\":\"\\u0000x\",\"b\":[1,2]}";
        const CWString whole = u"{\"a\":\"\\u0000x\", \"b\":[1, 2]}";
        auto w = parsedWindow(text);
        const QByteArray file = readAll(slotFile(1));
        QCOMPARE(file, utf16File(text));
        w->onTreeMenuCommand(M::kDecodeOnParse); // on: the decoded copy ends at U+0000
        QVERIFY(w->treeMenu().isChecked(M::kDecodeOnParse));
        QCOMPARE(compact(*w), CWString(u"{}"));
        QCOMPARE(readAll(slotFile(1)), file);
        w->close();
        w.reset();
        QCOMPARE(readAll(slotFile(1)), file);
        // A settings file without the mark: the next start parses the file as written.
        QVERIFY(writeAll(iniFile(), utf16File(u"[主界面]\r\n组合框输出格式=1")));
        w = shownWindow();
        QVERIFY(!w->treeMenu().isChecked(M::kDecodeOnParse));
        QCOMPARE(compact(*w), whole);
        w->onTreeMenuCommand(M::kDecodeOnParse);
        w->close();
        w.reset();
        QCOMPARE(readAll(slotFile(1)), file);
        w = shownWindow();
        QVERIFY(w->treeMenu().isChecked(M::kDecodeOnParse));
        w->onTreeMenuCommand(M::kDecodeOnParse); // off again: the whole text
        QCOMPARE(compact(*w), whole);
        QCOMPARE(store(*w).itemCount(), 5);
    }

    // Found by the long soak: an edited slot saved while "解析到树时自动USC2解码" was on is written so
    // that the decode gives its text back (a backslash doubled). The setting was then turned off in
    // another slot and the slot, no longer dirty, was not written again: the next start, not
    // decoding, showed the doubled backslash. A change of the setting now has it written again.
    void slotSavedUnderTheOtherDecodeSettingIsWrittenAgain() {
        auto w = parsedWindow(u"{\"a\":\"\\u4E2D\"}");
        platform_->inputAnswers = {CWString(u"b")};
        store(*w).setSelection(1);
        w->onTreeMenuCommand(M::kRenameKey);
        const CWString edited = compact(*w);
        QCOMPARE(edited, CWString(u"{\"b\":\"\\u4E2D\"}"));
        click(w->slotBar->tab(1));
        QCOMPARE(w->currentSlot(), 1);
        w->onTreeMenuCommand(M::kDecodeOnParse); // on
        w->saveForSession();                     // slot 1 written for a decoding start
        w->onTreeMenuCommand(M::kDecodeOnParse); // off again
        w->close();
        w.reset();
        auto again = shownWindow();
        QVERIFY(!again->treeMenu().isChecked(M::kDecodeOnParse));
        click(again->slotBar->tab(0));
        QCOMPARE(compact(*again), edited);
    }

    void decodedSlotsRoundTripThroughARestart_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("escaped backslash") << QStringLiteral("{\"a\":\"\\\\u0041\"}");
        QTest::newRow("percent u") << QStringLiteral("{\"p\":\"%u0041 50%\"}");
        QTest::newRow("backslash r n") << QStringLiteral("{\"t\":\"x\\\\ny\"}");
        QTest::newRow("plain") << QStringLiteral("{\"k\":[1,\"中\"]}");
    }
    void decodedSlotsRoundTripThroughARestart() {
        QFETCH(QString, json);
        auto w = shownWindow();
        w->onTreeMenuCommand(M::kDecodeOnParse);
        platform_->clipboard = rg_Korrin_ChuangKou::fromQString(json);
        click(w->clipboardParseButton);
        platform_->inputAnswers = {CWString(u"renamed")};
        store(*w).setSelection(1);
        w->onTreeMenuCommand(M::kRenameKey); // an edit: closing writes the document
        const CWString before = compact(*w);
        w->close();
        w.reset();
        auto again = shownWindow();
        QCOMPARE(compact(*again), before);
    }

    // Found by the long soak: a rename whose key the lenient reader would split (a bare key with
    // ':' or ',', a quote that ends a quoted key early) was saved as typed and read back as other
    // members. Such a key is now written in double quotes; a plain one keeps its quoting.
    void renamedKeysReadBackAfterARestart_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("newKey");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare stays bare") << "{a:1}"
                                         << "b"
                                         << "{b:1}";
        QTest::newRow("quoted stays quoted") << "{\"a\":1}"
                                             << "b"
                                             << "{\"b\":1}";
        QTest::newRow("bare with colon") << "{a:1}"
                                         << "a:b"
                                         << "{\"a:b\":1}";
        QTest::newRow("bare with comma") << "{a:1}"
                                         << "x,y"
                                         << "{\"x,y\":1}";
        QTest::newRow("quote inside a quoted key") << "{\"a\":1}"
                                                   << "say \"hi\""
                                                   << "{\"say \\\"hi\\\"\":1}";
        QTest::newRow("typed quotes kept") << "{\"a\":1}"
                                           << "'q'"
                                           << "{'q':1}";
    }
    void renamedKeysReadBackAfterARestart() {
        QFETCH(QString, json);
        QFETCH(QString, newKey);
        QFETCH(QString, expected);
        auto w = parsedWindow(rg_Korrin_ChuangKou::fromQString(json));
        platform_->inputAnswers = {rg_Korrin_ChuangKou::fromQString(newKey)};
        store(*w).setSelection(1);
        w->onTreeMenuCommand(M::kRenameKey);
        QCOMPARE(rg_Korrin_ChuangKou::toQString(compact(*w)), expected);
        w->close();
        w.reset();
        auto again = shownWindow();
        QCOMPARE(rg_Korrin_ChuangKou::toQString(compact(*again)), expected);
        QCOMPARE(store(*again).itemCount(), 2);
    }

    // After a reload the selection index and the path box were kept: the path box still named the
    // previous document's node, so "修改键值" changed that node and rebuilt the selected item, and
    // the tree and the document disagreed.
    void setValueAfterAReloadKeepsTreeAndDocumentTogether() {
        auto w = parsedWindow(u"[{\"k\":1},5]");
        store(*w).setSelection(3); // [1]:5, path box "[1]"
        QCOMPARE(w->pathBox->content(), CWString(u"[1]"));
        platform_->clipboard = u"[1,2,3]";
        click(w->clipboardParseButton);
        QCOMPARE(store(*w).getSelection(), -1); // no stale selection
        store(*w).setSelection(3);              // [2]:3; the path box follows
        w->current()->pane->setText(u"9");
        w->onTreeMenuCommand(M::kSetValue);
        QCOMPARE(compact(*w), CWString(u"[1, 2, 9]"));
        Store ref;
        ref.appendTopItem(u"Tolvar·JSON", Store::kImageArray);
        ref.fillFromNode(w->current()->document.root(), 0, false);
        QCOMPARE(store(*w).itemCount(), ref.itemCount());
        bool same = true;
        for (int32_t i = 0; i < ref.itemCount(); ++i)
            same = same && store(*w).getText(i) == ref.getText(i);
        QVERIFY(same);
    }
};

QTEST_MAIN(JourneyRegressionsTest)
#include "test_journey_regressions.moc"
