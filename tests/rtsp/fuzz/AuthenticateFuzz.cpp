// WWW-Authenticate headers: a challenge taken (or refused), then the answer to it, with a plain
// password and with one given as its digest.
#include <string>
#include "platform/rtsp/Authenticator.h"
#include "support/FuzzInput.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(AuthenticateFuzz) {
    FuzzInput input(data, size);
    const std::string user = input.Piece(64), password = input.Piece(64), challenge = input.Rest();
    for (bool hashed : {false, true}) {
        Authenticator authenticator(user.c_str(), password.c_str(), hashed);
        // Twice: a second challenge replaces or keeps the first.
        for (int round = 0; round < 2; ++round) {
            if (!authenticator.takeChallenge(challenge.c_str())) continue;
            const std::string header = authenticator.createAuthorizationHeader("DESCRIBE", "rtsp://127.0.0.1/s");
            // Nothing that would break the request's header block.
            if (header.find('\r') != std::string::npos || header.find('\n') != std::string::npos) __builtin_trap();
        }
    }
    return 0;
}
