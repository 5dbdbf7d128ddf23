#pragma once

namespace quorin::dawn {

// The client of the user's online account, as the System drives it.
class QuorinIdManager {
public:
    virtual ~QuorinIdManager() = default;

    // Starts the discovery of the identity server's configuration.
    virtual void requestConfig() = 0;
    // The per-tick operation: refreshes the access token when due, then runs the callbacks of
    // finished requests.
    virtual void refreshToken() = 0;

protected:
    QuorinIdManager() = default;
    QuorinIdManager(const QuorinIdManager&) = default;
    QuorinIdManager& operator=(const QuorinIdManager&) = default;
};

} // namespace quorin::dawn
