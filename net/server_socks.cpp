#include "net/server_socks.h"

#include "net/server_control.h"
#include "net/session_messages.h"
#include "services/services.h"

using namespace proto;

void CFileListenSock::OnAccept(int /*error*/) {
    auto socket = std::make_unique<CFileServerSock>();
    socket->m_owner = m_owner;
    if (!Accept(*socket)) return;
    socket->AsyncSelect(kSessionEvents);
    m_accepted = std::move(socket);
    if (m_owner) m_owner->SendMessage(WM_SOCKACCEPT, 0, reinterpret_cast<LPARAM>(this));
    m_accepted.reset();  // not taken: closed
}

void CFileServerSock::OnReceive(int /*error*/) {
    AsyncSelect(0);
    uint8_t buffer[kBlockBytes];
    int got = Receive(buffer, m_collector.Missing());
    if (got > 0) {
        m_collector.Add(buffer, got);
        if (m_collector.Complete()) {
            CmdBlock block;
            bool ok = ParseCmdBlock(m_collector.Bytes(), block);
            m_collector.Reset();
            WriteLog(L"Server: GetDataHeaderInfo");
            if (!ok) {
                WriteLog(L"Server: malformed block ignored");
            } else {
                m_block = block;
                WriteLog(L"Gettin Header: " + block.command + L", " + block.name + L", " + std::to_wstring(block.size) +
                         L", " + std::to_wstring(block.param));
                static const struct {
                    const wchar_t* command;
                    int code;
                } kTable[] = {{kInit, kSrvInit},       {kCheck, kSrvCheck}, {kAccount, kSrvAccount},
                              {kScan, kSrvScan},       {kCopy, kSrvCopy},   {kFinishCopy, kSrvFinishCopy},
                              {kFinish, kSrvFinish}};
                for (const auto& entry : kTable)
                    if (block.command == entry.command) {
                        if (m_owner) m_owner->SendMessage(WM_NETCOMMAND, entry.code, reinterpret_cast<LPARAM>(this));
                        break;
                    }
            }
        }
    } else if (got == SOCKET_ERROR && GetLastError() != WSAEWOULDBLOCK) {
        if (m_owner) ::PostMessageW(m_owner->GetParent(), WM_ENDMIGRATION, kEndConnectionLost, 0);
    }
    if (!removed) AsyncSelect(kSessionEvents);
}

void CFileServerSock::OnClose(int error) {
    WriteLog(L"Request: Client Socket OnClose " + std::to_wstring(error));
    if (m_owner) m_owner->SendMessage(WM_ENDMIGRATION, kEndSocketClosed, reinterpret_cast<LPARAM>(this));
}
