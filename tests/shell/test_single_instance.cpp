// One running copy per configuration folder: a second claim hands over to
// the first (which is asked to show itself) instead of running, a lock left
// by a copy that died is no obstacle, and copies of other folders are apart.

#include "shell/single_instance.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace lumistrip;

namespace {

// A claim made on another thread, as another process would, while this
// thread's event loop runs for the running copy to answer.
bool claim_elsewhere(const QString& dir) {
    bool claimed = true;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        SingleInstance other(dir);
        claimed = other.claim();
    }));
    thread->start();
    while (!thread->wait(10)) QCoreApplication::processEvents();
    return claimed;
}

}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void second_claim_hands_over_to_the_first() {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.claim());
        QSignalSpy shown(&first, &SingleInstance::activation_requested);

        QCOMPARE(claim_elsewhere(dir.path()), false);
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(claim_elsewhere(dir.path()), false);  // and again, each time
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
        QCOMPARE(claim_elsewhere(dir.path()), false);
        QTRY_COMPARE(shown.count(), 1);
    }

    // A copy that was killed leaves its lock file, naming a process that no
    // longer runs: the next start runs all the same.
    void a_dead_copys_lock_is_taken_over() {
        QTemporaryDir dir;
        const QString lock_path = dir.filePath(QStringLiteral("lumistrip.lock"));
        // What QLockFile writes, with the first line (the process id) that of
        // a process that is gone.
        QByteArray content;
        {
            QLockFile held(lock_path);
            QVERIFY(held.tryLock(0));
            QFile f(lock_path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            content = f.readAll();
        }
        content = "999999" + content.mid(content.indexOf('\n'));
        QFile lock(lock_path);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(content);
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
