/*
 * Keeps the socket addresses of one host together with a port, filled from a host name or from a
 * ready sockaddr. Name lookups end in TakeAddrs, which swaps in the new list, stamps the port into
 * its entries and sets the status to B_OK only if there is an address. A list may mix IPv4 and
 * IPv6, but GetAddr, IsIPv4 and SameHost look at its first entry alone. Resolve does the lookup on
 * a separate thread, so that its caller can give up early.
 */
#include "platform/net/BNetAddress.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Ports of the services we name, for systems without /etc/services.
unsigned short WellKnownPort(const char* service)
{
	if (strcmp(service, "ftp") == 0)
		return 21;
	if (strcmp(service, "ftp-data") == 0)
		return 20;
	return 0;
}

// A numeric service ("2121") is its own port; 0 when not numeric or too big.
unsigned short NumericPort(const char* service)
{
	char* end = nullptr;
	const long port = strtol(service, &end, 10);
	// end must have reached the closing zero, so "21x" gives 0, as do "", "0" and "65536".
	if (*service == '\0' || *end != '\0' || port <= 0 || port > 65535)
		return 0;
	return static_cast<unsigned short>(port);
}

}

BNetAddress::BNetAddress(const char* host, unsigned short port)
{
	if (host != nullptr)
		SetTo(host, port);
	else
		mPort = port;
}

BNetAddress::BNetAddress(const sockaddr_in& address)
{
	SetTo(address);
}

status_t BNetAddress::InitCheck() const
{
	return mStatus;
}

std::vector<sockaddr_storage> BNetAddress::Lookup(const std::string& host)
{
	std::vector<sockaddr_storage> addrs;
	addrinfo hints = {};
	// Asks for IPv4 and IPv6 alike; the stream hint keeps getaddrinfo from listing an address once
	// per socket type.
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_STREAM;
	addrinfo* found = nullptr;
	// A failed lookup gives an empty list, which TakeAddrs turns into B_ERROR.
	if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
		return addrs;
	for (addrinfo* info = found; info != nullptr; info = info->ai_next) {
		if (info->ai_family != AF_INET && info->ai_family != AF_INET6)
			continue;
		// sockaddr_storage has room for either family, so both kinds fit into one vector.
		sockaddr_storage address = {};
		memcpy(&address, info->ai_addr, info->ai_addrlen);
		addrs.push_back(address);
	}
	freeaddrinfo(found);
	return addrs;
}

void BNetAddress::TakeAddrs(std::vector<sockaddr_storage> addrs, unsigned short port)
{
	mAddrs = std::move(addrs);
	// Set before ApplyPort, which copies mPort into the new entries.
	mPort = port;
	ApplyPort();
	mStatus = mAddrs.empty() ? B_ERROR : B_OK;
}

status_t BNetAddress::SetTo(const char* host, unsigned short port)
{
	TakeAddrs(host != nullptr ? Lookup(host) : std::vector<sockaddr_storage>(), port);
	return mStatus;
}

status_t BNetAddress::Resolve(const char* host, unsigned short port,
	const std::function<bool()>& go, bigtime_t timeout)
{
	// Drops the old addresses first, so a cancelled or timed-out call leaves nothing of the
	// previous host behind.
	TakeAddrs({}, port);
	if (host == nullptr)
		return mStatus;
	// The lookup runs on a thread of its own that may outlive this call.
	struct TLookup {
		std::mutex lock;
		std::condition_variable done;
		bool finished = false;
		std::vector<sockaddr_storage> addrs;
	};
	// Owned by this call and the thread together: a lookup that goes on after we gave up still
	// writes into live memory. The host name is copied for the same reason.
	auto lookup = std::make_shared<TLookup>();
	std::thread([lookup, name = std::string(host)] {
		// Looks up before taking the lock, so the caller can go on checking go and the time
		// meanwhile.
		std::vector<sockaddr_storage> addrs = Lookup(name);
		std::lock_guard<std::mutex> hold(lookup->lock);
		lookup->addrs = std::move(addrs);
		lookup->finished = true;
		lookup->done.notify_all();
	}).detach();
	const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
	std::unique_lock<std::mutex> hold(lookup->lock);
	while (!lookup->finished) {
		if (go && !go())
			return mStatus = B_INTERRUPTED;
		// A timeout of zero or less sets no limit.
		if (timeout > 0 && std::chrono::steady_clock::now() >= end)
			return mStatus = B_TIMED_OUT;
		// Wakes when the lookup ends, or after about 100 ms to check go and the time again; a
		// timeout of 250 ms is thus noticed at about 300.
		lookup->done.wait_for(hold, std::chrono::milliseconds(100));
	}
	TakeAddrs(std::move(lookup->addrs), port);
	return mStatus;
}

// Tries the text as a number, then the system's service list, then the built-in names; 0 if none
// of them knows it.
unsigned short BNetAddress::ServicePort(const char* service, const char* protocol)
{
	const unsigned short port = NumericPort(service);
	if (port != 0)
		return port;
	servent entry;
	servent* found = nullptr;
	char buffer[1024];
	// The call can succeed without an entry, so found is checked as well. The result lives in the
	// local buffer, not in storage shared between threads.
	if (getservbyname_r(service, protocol, &entry, buffer, sizeof(buffer), &found) == 0
		&& found != nullptr)
		return ntohs(static_cast<uint16>(found->s_port));
	return WellKnownPort(service);
}

status_t BNetAddress::SetTo(const char* host, const char* protocol, const char* service)
{
	return SetTo(host, ServicePort(service, protocol));
}

status_t BNetAddress::SetTo(const sockaddr_in& address)
{
	return SetTo(reinterpret_cast<const sockaddr*>(&address), sizeof(address));
}

status_t BNetAddress::SetTo(const sockaddr* address, socklen_t length)
{
	// Cleared before the checks, so a refused address leaves the object empty with B_ERROR; the
	// old port stays.
	mAddrs.clear();
	mStatus = B_ERROR;
	if (address == nullptr || length > sizeof(sockaddr_storage))
		return mStatus;
	sockaddr_storage copy = {};
	memcpy(&copy, address, length);
	if (copy.ss_family == AF_INET)
		mPort = ntohs(reinterpret_cast<sockaddr_in*>(&copy)->sin_port);
	else if (copy.ss_family == AF_INET6)
		mPort = ntohs(reinterpret_cast<sockaddr_in6*>(&copy)->sin6_port);
	else
		return mStatus;
	mAddrs.push_back(copy);
	mStatus = B_OK;
	return mStatus;
}

status_t BNetAddress::SetPort(unsigned short port)
{
	mPort = port;
	ApplyPort();
	return B_OK;
}

status_t BNetAddress::GetAddr(char* host, unsigned short* port) const
{
	if (mAddrs.empty())
		return B_ERROR;
	const sockaddr_storage& first = mAddrs.front();
	const void* raw = first.ss_family == AF_INET
		? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&first)->sin_addr)
		: static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&first)->sin6_addr);
	// host needs room for INET6_ADDRSTRLEN characters even for IPv4, as that is the size inet_ntop
	// is told. Either pointer may be null.
	if (host != nullptr && inet_ntop(first.ss_family, raw, host, INET6_ADDRSTRLEN) == nullptr)
		return B_ERROR;
	if (port != nullptr)
		*port = mPort;
	return B_OK;
}

status_t BNetAddress::GetAddr(sockaddr_in& address) const
{
	// Fails when the first address is IPv6, even if an IPv4 one follows.
	if (!IsIPv4())
		return B_ERROR;
	memcpy(&address, &mAddrs.front(), sizeof(address));
	return B_OK;
}

bool BNetAddress::IsIPv4() const
{
	return !mAddrs.empty() && mAddrs.front().ss_family == AF_INET;
}

// Ports do not count, and two empty addresses are not the same host.
bool BNetAddress::SameHost(const BNetAddress& other) const
{
	if (mAddrs.empty() || other.mAddrs.empty())
		return false;
	const sockaddr_storage& a = mAddrs.front();
	const sockaddr_storage& b = other.mAddrs.front();
	if (a.ss_family != b.ss_family)
		return false;
	if (a.ss_family == AF_INET)
		return reinterpret_cast<const sockaddr_in*>(&a)->sin_addr.s_addr
			== reinterpret_cast<const sockaddr_in*>(&b)->sin_addr.s_addr;
	return memcmp(&reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr,
		&reinterpret_cast<const sockaddr_in6*>(&b)->sin6_addr, sizeof(in6_addr)) == 0;
}

socklen_t BNetAddress::AddrLengthAt(int32 index) const
{
	// The length that belongs to the family, not that of the larger storage. index is not checked
	// and must lie within the list.
	return mAddrs[index].ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

void BNetAddress::ApplyPort()
{
	for (sockaddr_storage& address : mAddrs) {
		// Lookup and SetTo let in only the two families, so whatever is not IPv4 can be written as
		// IPv6.
		if (address.ss_family == AF_INET)
			reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(mPort);
		else
			reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(mPort);
	}
}
