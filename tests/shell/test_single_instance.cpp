// One running copy per configuration folder: a second claim hands over to
// the first (which is asked to show itself) instead of running, a lock left
// by a copy that died is no obstacle, and copies of other folders are apart.

#include "shell/single_instance.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace lumistrip;

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void second_claim_hands_over_to_the_first() {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.claim());
        QSignalSpy shown(&first, &SingleInstance::activation_requested);

        SingleInstance second(dir.path());
        QVERIFY(!second.claim());
        QVERIFY(shown.wait(2000) || shown.count() == 1);
        QCOMPARE(shown.count(), 1);

        SingleInstance third(dir.path());  // and again, each time
        QVERIFY(!third.claim());
        QTRY_COMPARE(shown.count(), 2);
    }

    void the_folder_is_free_again_once_the_copy_is_gone() {
        QTemporaryDir dir;
        {
            SingleInstance first(dir.path());
            QVERIFY(first.claim());
        }
        SingleInstance next(dir.path());
        QVERIFY(next.claim());
        // It listens in its turn.
        QSignalSpy shown(&next, &SingleInstance::activation_requested);
        SingleInstance later(dir.path());
        QVERIFY(!later.claim());
        QTRY_COMPARE(shown.count(), 1);
    }

    // A copy that was killed leaves its lock file, naming a process that no
    // longer runs: the next start runs all the same.
    void a_dead_copys_lock_is_taken_over() {
        QTemporaryDir dir;
        const QString lock_path = dir.filePath(QStringLiteral("lumistrip.lock"));
        QFile lock(lock_path);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // QLockFile's own format: process id, application name, host name.
        lock.write("999999\nlumistrip\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance next(dir.path());
        QVERIFY(next.claim());
    }

    void other_folders_are_other_copies() {
        QTemporaryDir a, b;
        SingleInstance first(a.path());
        SingleInstance second(b.path());
        QVERIFY(first.claim());
        QVERIFY(second.claim());
        QVERIFY(first.server_name() != second.server_name());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
