#include "platform/net/BNetAddress.h"

BNetAddress::BNetAddress(const char*, unsigned short port) : mPort(port) {}
BNetAddress::BNetAddress(const sockaddr_in&) {}
status_t BNetAddress::InitCheck() const { return mStatus; }
status_t BNetAddress::SetTo(const char*, unsigned short) { return B_ERROR; }
status_t BNetAddress::SetTo(const char*, const char*, const char*) { return B_ERROR; }
status_t BNetAddress::SetTo(const sockaddr_in&) { return B_ERROR; }
status_t BNetAddress::SetTo(const sockaddr*, socklen_t) { return B_ERROR; }
status_t BNetAddress::SetPort(unsigned short port) { mPort = port; return B_OK; }
status_t BNetAddress::GetAddr(char*, unsigned short*) const { return B_ERROR; }
status_t BNetAddress::GetAddr(sockaddr_in&) const { return B_ERROR; }
bool BNetAddress::IsIPv4() const { return false; }
bool BNetAddress::SameHost(const BNetAddress&) const { return false; }
socklen_t BNetAddress::AddrLengthAt(int32) const { return 0; }
void BNetAddress::ApplyPort() {}
