#pragma once

// What the tests on a sound server of their own share: the server
// (scripts/env/pulse.sh, in a temporary folder of the test's), the blocks a
// worker delivers, and which bar a tone lights.

#include "support/block_receiver.h"
#include "visualizer/audio_processor.h"
#include "visualizer/spectrum.h"

#include <QDir>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace lumistrip::testing {


// The bar that a tone of hz lights among 64 at 48 kHz on a stereo (or, drawn
// as its front pair, a surround) sink: the two channels are analysed
// interleaved, as one sequence, so it peaks at bin hz x 1024 / rate.
inline std::size_t tone_bar(int hz) {
    const std::size_t bin = static_cast<std::size_t>(hz) * 1024 / 48000;
    const auto ranges = bar_bin_ranges(2048, 48000, 64);
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].first <= bin && bin < ranges[i].second) return i;
    return ranges.size();
}

// A PulseAudio server in a folder of its own, driven by scripts/env/pulse.sh.
class PulseServer {
public:
    bool valid() const { return dir_.isValid(); }
    // What PULSE_SERVER should say to reach it.
    QString address() const { return "unix:" + dir_.path() + "/server/pulse/native"; }
    QString folder() const { return dir_.path() + "/server"; }
    // pulse.sh with these arguments ("start 1000", "stop", ...); true when it succeeded.
    bool run(const QStringList& args) const {
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LUMISTRIP_PULSE_DIR", folder());
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral(LUMISTRIP_SOURCE_DIR "/scripts/env/pulse.sh"), args);
        return script.waitForFinished(30000) && script.exitStatus() == QProcess::NormalExit &&
               script.exitCode() == 0;
    }

private:
    QTemporaryDir dir_{QDir::tempPath() + "/lumistrip-pulse-XXXXXX"};
};

}  // namespace lumistrip::testing
