#pragma once
#include <winsock2.h>

#include <string>

// A TCP port on 127.0.0.1 that nobody is meant to reach: the connections
// that reached it are counted (the system completes them in the backlog
// whether or not they are accepted).
class LocalListener {
public:
    LocalListener();
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    bool Listening() const { return m_socket != INVALID_SOCKET; }
    std::wstring Url(const wchar_t* path) const;  // http://127.0.0.1:<port>/<path>
    unsigned short Port() const { return m_port; }
    // Accepts and closes what has arrived so far; the number of connections.
    int ConnectionsSoFar();

private:
    bool m_started = false;
    SOCKET m_socket = INVALID_SOCKET;
    unsigned short m_port = 0;
};
