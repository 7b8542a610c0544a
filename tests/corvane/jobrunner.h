#pragma once

#include "corvane/strengthlevels.h"
#include "corvane/tbatchjob.h"
#include "fenncore/data/tstr8.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The entry of a file in the folder, with its size.
inline tjobentry fileentry(const testfolder& dir, const std::string& name) {
    tjobentry e;
    e.path = dir.file(name);
    e.size = static_cast<int64_t>(dir.read(name).size());
    return e;
}

// Runs the job with these settings and answers its log with "\n" line ends,
// the header and the summary line (both checked here: the summary must
// agree with the job's counts) left out.
inline std::string runjobwith(tbatchjob& job, const std::vector<tjobentry>& entries, const tjobsettings& s) {
    tstr8* log = str8new();
    std::string message;
    EXPECT_TRUE(job.run(entries, s, log, message));
    std::string text = log->astext();
    str8free(log);
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    const size_t header = out.find('\n');
    EXPECT_EQ(out.substr(0, header), s.test      ? "---< Test Log >---"
                                     : s.encrypt ? "---< Encryption Log >---"
                                                 : "---< Decryption Log >---");
    const size_t last = out.rfind('\n', out.size() - 2);
    EXPECT_EQ(out.substr(last + 1), job.summary(s.encrypt) + "\n");
    return out.substr(header + 1, last - header);
}

// The settings of a run at the "Nominal" strength.
inline tjobsettings jobsettings(bool encrypt, const std::string& pass, bool compress = true, int64_t maxsize = -1) {
    tjobsettings s;
    s.encrypt = encrypt;
    s.compress = compress;
    s.password = pass;
    s.strength = keybytes(keybits(levelnominal, passwordchars(pass)));
    s.maxsize = maxsize;
    return s;
}

inline std::string runjob(tbatchjob& job, const std::vector<tjobentry>& entries, bool encrypt, const std::string& pass,
                          bool compress = true, int64_t maxsize = -1) {
    return runjobwith(job, entries, jobsettings(encrypt, pass, compress, maxsize));
}
