#include "fileops/ModalAnswer.h"
#include "remote/uConnectServer.h"
#include "support/TempDir.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

using remote::TRecentServers;
using remote::TRemoteUri;

namespace
{

class ConnectServer : public ::testing::Test
{
protected:
    // Writes the recent servers as an earlier run left them.
    void Remember(const QStringList& addresses)
    {
        QSettings(m_file, QSettings::IniFormat).setValue("Remote/RecentServers", addresses);
    }
    QStringList Recent() const
    {
        TRecentServers recent(m_file);
        recent.Load();
        return recent.Addresses();
    }
    // Clicks the row of the recent list that shows `text`.
    static void ClickRecent(TfConnectServer* d, const QString& text, bool twice = false)
    {
        const QList<QListWidgetItem*> items = d->ListRecent->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        const QPoint at = d->ListRecent->visualItemRect(items[0]).center();
        QTest::mouseClick(d->ListRecent->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(d->ListRecent->viewport(), Qt::LeftButton, {}, at);
    }

    TempDir m_dir;
    QString m_file{m_dir("Travodex.conf")};
};

TfConnectServer* Connect(QDialog* d)
{
    return static_cast<TfConnectServer*>(d);
}

} // namespace

TEST_F(ConnectServer, OkWaitsForAnAddressAndTheReasonShowsUnderTheLine)
{
    bool okAtStart = true, okForHttp = true, whyForHttp = false, openAfterEnter = false;
    bool okForSftp = false, whyForSftp = true;
    QString why;
    AnswerNextModal([&](QDialog* d) {
        auto* c = Connect(d);
        okAtStart = c->ButtonAccept->isEnabled();
        EXPECT_EQ(d->focusWidget(), c->EditUri);
        QTest::keyClicks(c->EditUri, "http://example.org");
        okForHttp = c->ButtonAccept->isEnabled();
        whyForHttp = c->LabelWhy->isVisible();
        why = c->LabelWhy->text();
        PressKey(d, Qt::Key_Return); // not an address: the dialog stays
        openAfterEnter = d->isVisible();
        c->EditUri->clear();
        QTest::keyClicks(c->EditUri, "Sftp://anna@[::1]:2222/srv/%C3%A4");
        okForSftp = c->ButtonAccept->isEnabled();
        whyForSftp = c->LabelWhy->isVisible();
        PressKey(d, Qt::Key_Return);
    });
    TRemoteUri chosen;
    ASSERT_TRUE(AskConnectServer(nullptr, m_file, chosen));
    EXPECT_FALSE(okAtStart);
    EXPECT_FALSE(okForHttp);
    EXPECT_TRUE(whyForHttp);
    EXPECT_EQ(why, "\"http://\" is not a remote place this program opens: use sftp://, smb://, "
                   "ftp://, dav:// or davs://.");
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(okForSftp);
    EXPECT_FALSE(whyForSftp);
    EXPECT_EQ(chosen.Uri(), "sftp://anna@[::1]:2222/srv/%C3%A4");
    EXPECT_EQ(Recent(), QStringList({"sftp://anna@[::1]:2222/srv/%C3%A4"}));
}

TEST_F(ConnectServer, EscapeAndCancelTakeNothing)
{
    Remember({"ftp://h/"});
    AnswerNextModal([](QDialog* d) {
        QTest::keyClicks(Connect(d)->EditUri, "sftp://other/");
        PressKey(d, Qt::Key_Escape);
    });
    TRemoteUri chosen;
    EXPECT_FALSE(AskConnectServer(nullptr, m_file, chosen));
    AnswerNextModal([](QDialog* d) {
        QTest::keyClicks(Connect(d)->EditUri, "sftp://other/");
        QTest::mouseClick(Connect(d)->ButtonCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(AskConnectServer(nullptr, m_file, chosen));
    EXPECT_FALSE(chosen.IsValid());
    EXPECT_EQ(Recent(), QStringList({"ftp://h/"}));
}

TEST_F(ConnectServer, APasswordTypedIsNotKeptAndTheDialogSaysSo)
{
    QString note;
    AnswerNextModal([&](QDialog* d) {
        QTest::keyClicks(Connect(d)->EditUri, "sftp://anna:s3cret@host/");
        note = Connect(d)->LabelWhy->isVisible() ? Connect(d)->LabelWhy->text() : QString();
        QTest::mouseClick(Connect(d)->ButtonAccept, Qt::LeftButton);
    });
    TRemoteUri chosen;
    ASSERT_TRUE(AskConnectServer(nullptr, m_file, chosen));
    EXPECT_EQ(note, "The password typed in the address is not kept: the server will ask for it.");
    EXPECT_EQ(chosen.Uri(), "sftp://anna@host/");
    EXPECT_FALSE(readAll(m_file).contains("s3cret"));
}

TEST_F(ConnectServer, ARecentServerIsPickedByClickOrDoubleClickAndDroppedByDelete)
{
    Remember({"sftp://anna@host/home", "smb://nas/Musik%20alt", "ftp://mirror/"});
    QStringList shown;
    QString line;
    AnswerNextModal([&](QDialog* d) {
        auto* c = Connect(d);
        for (int i = 0; i < c->ListRecent->count(); ++i)
            shown << c->ListRecent->item(i)->text();
        ClickRecent(c, "smb://nas/Musik alt");
        line = c->EditUri->text();
        PressKey(d, Qt::Key_Return); // Enter in the list connects to it
    });
    TRemoteUri chosen;
    ASSERT_TRUE(AskConnectServer(nullptr, m_file, chosen));
    EXPECT_EQ(shown,
              QStringList({"sftp://anna@host/home", "smb://nas/Musik alt", "ftp://mirror/"}));
    EXPECT_EQ(line, "smb://nas/Musik alt");
    EXPECT_EQ(chosen.Uri(), "smb://nas/Musik%20alt");
    EXPECT_EQ(Recent(),
              QStringList({"smb://nas/Musik%20alt", "sftp://anna@host/home", "ftp://mirror/"}));

    AnswerNextModal([&](QDialog* d) { ClickRecent(Connect(d), "ftp://mirror/", true); });
    ASSERT_TRUE(AskConnectServer(nullptr, m_file, chosen));
    EXPECT_EQ(chosen.Uri(), "ftp://mirror/");

    int left = -1;
    AnswerNextModal([&](QDialog* d) {
        ClickRecent(Connect(d), "sftp://anna@host/home");
        PressKey(d, Qt::Key_Delete);
        left = Connect(d)->ListRecent->count();
        PressKey(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(AskConnectServer(nullptr, m_file, chosen));
    EXPECT_EQ(left, 2);
    EXPECT_EQ(Recent(), QStringList({"ftp://mirror/", "smb://nas/Musik%20alt"}));
}
