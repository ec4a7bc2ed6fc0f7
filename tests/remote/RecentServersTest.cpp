#include "remote/RecentServers.h"
#include "support/TempDir.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

using remote::TRecentServers;
using remote::TRemoteUri;

TEST(RecentServers, MostRecentFirstWithoutRepeatsUpToTenAcrossRuns)
{
    TempDir dir;
    const QString file = dir("Travodex.conf");
    {
        TRecentServers recent(file);
        recent.Load();
        EXPECT_TRUE(recent.Addresses().isEmpty());
        for (int i = 1; i <= 12; ++i)
            ASSERT_TRUE(recent.Add(TRemoteUri::Parse(QStringLiteral("sftp://h%1/").arg(i))));
        // Again, as typed otherwise: it moves to the front, once.
        ASSERT_TRUE(recent.Add(TRemoteUri::Parse("SFTP://h5")));
        // An address that cannot be taken is not kept.
        recent.Add(TRemoteUri::Parse("http://h13/"));
        EXPECT_EQ(recent.Addresses().size(), TRecentServers::kMost);
    }
    TRecentServers again(file);
    again.Load();
    EXPECT_EQ(again.Addresses(),
              QStringList({"sftp://h5/", "sftp://h12/", "sftp://h11/", "sftp://h10/", "sftp://h9/",
                           "sftp://h8/", "sftp://h7/", "sftp://h6/", "sftp://h4/", "sftp://h3/"}));
    ASSERT_TRUE(again.Remove(1));
    ASSERT_TRUE(again.Remove(42));
    TRecentServers third(file);
    third.Load();
    EXPECT_EQ(third.Addresses().size(), 9);
    EXPECT_EQ(third.Addresses().value(1), "sftp://h11/");
}

TEST(RecentServers, KeepsNoPasswordEvenOneWrittenIntoTheFile)
{
    TempDir dir;
    const QString file = dir("Travodex.conf");
    TRecentServers recent(file);
    recent.Add(TRemoteUri::Parse("sftp://anna:s3cret@host/home"));
    EXPECT_FALSE(readAll(file).contains("s3cret"));
    {
        QSettings edited(file, QSettings::IniFormat);
        edited.setValue("Remote/RecentServers",
                        QStringList({"ftp://bob:hunter2@ftp.example.org/pub", "not an address",
                                     "sftp://anna@host/home", "ftp://bob@ftp.example.org/pub"}));
    }
    recent.Load();
    EXPECT_EQ(recent.Addresses(),
              QStringList({"ftp://bob@ftp.example.org/pub", "sftp://anna@host/home"}));
    // A file grown by hand gives the first ten.
    QStringList many;
    for (int i = 1; i <= 12; ++i)
        many << QStringLiteral("ftp://h%1/").arg(i);
    QSettings(file, QSettings::IniFormat).setValue("Remote/RecentServers", many);
    recent.Load();
    EXPECT_EQ(recent.Addresses(), many.mid(0, 10));
    recent.Add(TRemoteUri::Parse("dav://h/"));
    EXPECT_FALSE(readAll(file).contains("hunter2"));
}

TEST(RecentServers, AFileThatCannotBeWrittenSaysSoAndKeepsTheListInMemory)
{
    TempDir dir;
    dir.mkdir("taken");
    TRecentServers recent(dir("taken")); // a folder where the file should be
    EXPECT_FALSE(recent.Add(TRemoteUri::Parse("sftp://h/")));
    EXPECT_EQ(recent.Addresses(), QStringList({"sftp://h/"}));
    TRecentServers nowhere{QString()};
    EXPECT_TRUE(nowhere.Add(TRemoteUri::Parse("sftp://h/")));
}
