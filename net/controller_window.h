// What the two controllers of a network run share: a hidden child window of the wizard, the
// end of a worker thread, the end of a connection, and the sending of protected records.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/wnd.h"
#include "services/worker_thread.h"

namespace sc {
class Channel;
class Handshake;
}

// Creates `window` as a hidden child of parent with the given control id.
bool CreateHiddenChild(fw::CWnd& window, HWND parent, UINT id);

// Shuts the sending direction of a connection and drops what is pending: what is there now,
// read once up to a bound, so a peer that keeps sending cannot hold the caller.
void ShutdownAndDrain(SOCKET socket);

// Sends every byte on an asynchronous socket, waiting for room as needed. Gives up when
// *cancel (if given) is set, or after waitLimitMs without room (0: no limit). 0 on success,
// else the socket error.
int SendAllBytes(SOCKET socket, const uint8_t* data, size_t n, volatile LONG* cancel, DWORD waitLimitMs = 0);

// Sends what the key exchange has to say now (if anything), waiting a few seconds at most for
// room, since it runs on the window thread. 0 on success, else the socket error.
int SendHandshakeOutput(SOCKET socket, sc::Handshake& handshake);

// Seals data as one record of the channel and sends it. 0 on success, else the socket error.
int SendRecord(SOCKET socket, sc::Channel& channel, const uint8_t* data, size_t n, std::vector<uint8_t>& scratch,
               volatile LONG* cancel);
