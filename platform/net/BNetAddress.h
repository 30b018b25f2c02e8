#pragma once
// A network address: a host's addresses (as many as its name resolves to) and
// a port.
#include <netinet/in.h>
#include <sys/socket.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

class BNetAddress {
public:
	// host may be a name or a numeric address; NULL is the unset address.
	BNetAddress(const char* host = nullptr, unsigned short port = 0);
	explicit BNetAddress(const sockaddr_in& address);
	BNetAddress(const BNetAddress& other) = default;
	BNetAddress& operator=(const BNetAddress& other) = default;
	~BNetAddress() = default;

	// B_OK once the address holds at least one host address.
	status_t InitCheck() const;

	status_t SetTo(const char* host, unsigned short port);
	// Resolves the host and the port of a named service ("ftp") of a protocol
	// ("tcp"); a numeric service is taken as the port.
	status_t SetTo(const char* host, const char* protocol, const char* service);
	// As SetTo(host, port), but a slow name lookup is given up after timeout
	// microseconds (B_TIMED_OUT) or as soon as go gives false (B_INTERRUPTED);
	// the lookup then ends in the background.
	status_t Resolve(const char* host, unsigned short port, const std::function<bool()>& go,
		bigtime_t timeout);
	// The port of a named service of a protocol, or of a numeric service; 0
	// when unknown.
	static unsigned short ServicePort(const char* service, const char* protocol);
	// An IPv4 address and port in network byte order.
	status_t SetTo(const sockaddr_in& address);
	// Any socket address of family AF_INET or AF_INET6.
	status_t SetTo(const sockaddr* address, socklen_t length);
	// Keeps the host, changes the port.
	status_t SetPort(unsigned short port);

	// The first host address as numeric text (host needs 46 bytes) and the port.
	status_t GetAddr(char* host, unsigned short* port) const;
	// The first host address when it is IPv4, in network byte order.
	status_t GetAddr(sockaddr_in& address) const;
	unsigned short Port() const { return mPort; }
	bool IsIPv4() const;
	// Whether both name the same host (the first address of each), port aside.
	bool SameHost(const BNetAddress& other) const;

	// Every resolved address with the port set, in the resolver's order.
	int32 CountAddrs() const { return static_cast<int32>(mAddrs.size()); }
	const sockaddr_storage& AddrAt(int32 index) const { return mAddrs[index]; }
	socklen_t AddrLengthAt(int32 index) const;

private:
	// The host's addresses, from the system's resolver.
	static std::vector<sockaddr_storage> Lookup(const std::string& host);
	void TakeAddrs(std::vector<sockaddr_storage> addrs, unsigned short port);
	void ApplyPort();

	std::vector<sockaddr_storage> mAddrs;
	unsigned short mPort = 0;
	status_t mStatus = B_NO_INIT;
};
