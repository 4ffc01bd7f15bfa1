/*
 * Opens a loopback TCP port, hands out URLs on it and counts the connections that arrived. If a
 * setup step fails, the socket stays invalid and the count is 0 whatever happened, so callers
 * check Listening() first.
 */
#include "LocalListener.h"

#include <ws2tcpip.h>

LocalListener::LocalListener()
{
    WSADATA data;
    m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!m_started)
        return;
    m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays 0, so bind lets the system pick a free one, which getsockname reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    u_long nonBlocking = 1;
    if (m_socket == INVALID_SOCKET || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_socket, SOMAXCONN) != 0 || ioctlsocket(m_socket, FIONBIO, &nonBlocking) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
        m_socket = INVALID_SOCKET;
        return;
    }
    m_port = ntohs(address.sin_port);
}

LocalListener::~LocalListener()
{
    if (m_socket != INVALID_SOCKET)
        closesocket(m_socket);
    if (m_started)
        WSACleanup();
}

std::wstring LocalListener::Url(const wchar_t* path) const
{
    return L"http://127.0.0.1:" + std::to_wstring(m_port) + L"/" + path;
}

int LocalListener::ConnectionsSoFar()
{
    int connections = 0;
    for (;;) {
        const SOCKET peer = accept(m_socket, nullptr, nullptr);
        // The socket is non-blocking: with nothing waiting, accept fails at once and ends the
        // count.
        if (peer == INVALID_SOCKET)
            return connections;
        closesocket(peer);
        ++connections;
    }
}
