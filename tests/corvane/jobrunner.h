#pragma once

#include "corvane/strengthlevels.h"
#include "corvane/tbatchjob.h"
#include "fenncore/data/tstr8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs the job at the "Nominal" strength and answers its log with "\n" line
// ends, the header (checked here) left out.
inline std::string runjob(tbatchjob& job, const std::vector<tjobentry>& entries, bool encrypt, const std::string& pass,
                          bool compress = true) {
    tjobsettings s;
    s.encrypt = encrypt;
    s.compress = compress;
    s.password = pass;
    s.strength = keybytes(keybits(levelnominal, passwordchars(pass)));
    tstr8* log = str8new();
    std::string message;
    EXPECT_TRUE(job.run(entries, s, log, message));
    std::string text = log->astext();
    str8free(log);
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    const size_t header = out.find('\n');
    EXPECT_EQ(out.substr(0, header), encrypt ? "---< Encryption Log >---" : "---< Decryption Log >---");
    return out.substr(header + 1);
}
