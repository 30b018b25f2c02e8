/*
 * Builds blocking calls with time limits on top of a non-blocking stream socket. Connect, Bind and
 * Listen get their descriptor through OpenSocket, while Accept wraps a new connection in a child
 * endpoint. Where the kernel would block, Connect, Accept, Send and Receive sleep in Wait, which
 * polls in short slices and asks MayGoOn about the go predicate and the deadline before each one.
 */
#include "platform/net/BNetEndpoint.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/kernel/OS.h"

namespace {

// The longest single wait, so a stop is seen soon.
const bigtime_t SLICE = 100000;

// Without O_NONBLOCK a connect, send or recv could sleep in the kernel, where neither the go
// predicate nor the deadline is looked at. FD_CLOEXEC keeps the descriptor out of programs started
// by exec.
void SetNonBlocking(int socket)
{
	fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
	fcntl(socket, F_SETFD, FD_CLOEXEC);
}

}

BNetEndpoint::BNetEndpoint(int type)
	: mType(type), mDeadline(B_INFINITE_TIMEOUT)
{
	if (type != SOCK_STREAM)
		mStatus = B_UNSUPPORTED;
}

// Time limit and go predicate come from the listening endpoint, but its deadline does not: the
// child starts with none. Linux does not pass O_NONBLOCK on through accept, so it is set again
// here.
BNetEndpoint::BNetEndpoint(int socket, const BNetEndpoint& parent)
	: mSocket(socket), mType(parent.mType), mTimeout(parent.mTimeout), mGo(parent.mGo),
	mDeadline(B_INFINITE_TIMEOUT)
{
	SetNonBlocking(mSocket);
	ReadAddresses();
}

BNetEndpoint::~BNetEndpoint()
{
	Close();
}

void BNetEndpoint::Close()
{
	if (mSocket >= 0)
		close(mSocket);
	mSocket = -1;
}

status_t BNetEndpoint::OpenSocket(int family)
{
	Close();
	mSocket = socket(family, mType, 0);
	if (mSocket < 0)
		return B_ERROR;
	SetNonBlocking(mSocket);
	return B_OK;
}

// The stop is tested before the clock, so a stop past the deadline reads as B_INTERRUPTED, the one
// status that makes Connect skip the remaining addresses.
status_t BNetEndpoint::MayGoOn() const
{
	if (mGo && !mGo())
		return B_INTERRUPTED;
	if (mDeadline != B_INFINITE_TIMEOUT && system_time() >= mDeadline)
		return B_TIMED_OUT;
	return B_OK;
}

status_t BNetEndpoint::Wait(short events, bigtime_t timeout)
{
	// The earlier of the call's own limit and the deadline wins: a 60 s timeout with a deadline 5
	// s away ends after 5 s. Limits near B_INFINITE_TIMEOUT count as none, which keeps the sum
	// from overflowing.
	const bigtime_t end = std::min(timeout > 0 && timeout < B_INFINITE_TIMEOUT / 2
		? system_time() + timeout : B_INFINITE_TIMEOUT, mDeadline);
	while (true) {
		const status_t status = MayGoOn();
		if (status != B_OK)
			return status;
		const bigtime_t left = end - system_time();
		if (left <= 0)
			return B_TIMED_OUT;
		pollfd entry = {mSocket, events, 0};
		// Rounded up to whole milliseconds: 250 microseconds left give 1 ms, where plain division
		// would give 0 and make the loop spin until the end.
		const int ready = poll(&entry, 1, static_cast<int>((std::min(left, SLICE) + 999) / 1000));
		if (ready > 0)
			return B_OK;
		if (ready < 0 && errno != EINTR)
			return B_ERROR;
	}
}

status_t BNetEndpoint::ConnectTo(const sockaddr_storage& address, socklen_t length)
{
	if (OpenSocket(address.ss_family) != B_OK)
		return B_ERROR;
	if (connect(mSocket, reinterpret_cast<const sockaddr*>(&address), length) == 0)
		return B_OK;
	if (errno != EINPROGRESS)
		return B_ERROR;
	const status_t waited = Wait(POLLOUT, mTimeout);
	if (waited != B_OK)
		return waited;
	// The socket turns writable after a failed connect too; only SO_ERROR tells the two apart.
	int error = 0;
	socklen_t size = sizeof(error);
	if (getsockopt(mSocket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
		return B_ERROR;
	return B_OK;
}

status_t BNetEndpoint::Connect(const BNetAddress& address)
{
	if (mStatus != B_OK)
		return mStatus;
	status_t result = B_ERROR;
	for (int32 i = 0; i < address.CountAddrs(); i++) {
		result = ConnectTo(address.AddrAt(i), address.AddrLengthAt(i));
		if (result == B_OK) {
			ReadAddresses();
			return B_OK;
		}
		// A refused or timed-out address leads on to the next one, which gets a fresh socket, as
		// its family may differ.
		Close();
		if (result == B_INTERRUPTED)
			break;
	}
	return result;
}

status_t BNetEndpoint::Bind(int port)
{
	sockaddr_in any = {};
	any.sin_family = AF_INET;
	any.sin_addr.s_addr = htonl(INADDR_ANY);
	BNetAddress address(any);
	address.SetPort(static_cast<unsigned short>(port));
	return Bind(address);
}

status_t BNetEndpoint::Bind(const BNetAddress& address)
{
	if (mStatus != B_OK)
		return mStatus;
	if (address.CountAddrs() == 0 || OpenSocket(address.AddrAt(0).ss_family) != B_OK)
		return B_ERROR;
	if (bind(mSocket, reinterpret_cast<const sockaddr*>(&address.AddrAt(0)),
			address.AddrLengthAt(0)) != 0) {
		Close();
		return B_ERROR;
	}
	ReadAddresses();
	return B_OK;
}

status_t BNetEndpoint::Listen(int backlog)
{
	// An unbound endpoint gets a free port from the system, which LocalAddr then shows.
	if (mSocket < 0 && Bind(0) != B_OK)
		return B_ERROR;
	return listen(mSocket, backlog) == 0 ? B_OK : B_ERROR;
}

BNetEndpoint* BNetEndpoint::Accept(bigtime_t timeout)
{
	if (mSocket < 0)
		return nullptr;
	if (Wait(POLLIN, timeout < 0 ? mTimeout : timeout) != B_OK)
		return nullptr;
	const int connection = accept(mSocket, nullptr, nullptr);
	if (connection < 0)
		return nullptr;
	return new BNetEndpoint(connection, *this);
}

int32 BNetEndpoint::Send(const void* data, size_t size, int flags)
{
	if (mSocket < 0)
		return B_ERROR;
	const char* bytes = static_cast<const char*>(data);
	const bool mayWait = (flags & MSG_DONTWAIT) == 0;
	size_t sent = 0;
	while (sent < size) {
		const status_t state = MayGoOn();
		if (state != B_OK)
			return state;
		// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
		// that would end the process.
		const ssize_t now = send(mSocket, bytes + sent, size - sent, flags | MSG_NOSIGNAL);
		if (now >= 0 && (mayWait || static_cast<size_t>(now) == size)) {
			sent += static_cast<size_t>(now);
			continue;
		}
		if (now >= 0)
			return B_WOULD_BLOCK;
		if (errno == EINTR)
			continue;
		if (errno != EAGAIN && errno != EWOULDBLOCK)
			return B_ERROR;
		if (!mayWait)
			return B_WOULD_BLOCK;
		const status_t waited = Wait(POLLOUT, mTimeout);
		if (waited != B_OK)
			return waited;
	}
	return static_cast<int32>(sent);
}

int32 BNetEndpoint::Receive(void* buffer, size_t size, int flags)
{
	if (mSocket < 0)
		return B_ERROR;
	while (true) {
		const status_t state = MayGoOn();
		if (state != B_OK)
			return state;
		const ssize_t now = recv(mSocket, buffer, size, flags);
		if (now >= 0)
			return static_cast<int32>(now);
		if (errno == EINTR)
			continue;
		if (errno != EAGAIN && errno != EWOULDBLOCK)
			return B_ERROR;
		const status_t waited = Wait(POLLIN, mTimeout);
		if (waited != B_OK)
			return waited;
	}
}

void BNetEndpoint::ReadAddresses()
{
	sockaddr_storage address = {};
	socklen_t length = sizeof(address);
	if (getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
		mLocal.SetTo(reinterpret_cast<sockaddr*>(&address), length);
	// getsockname has overwritten the length, so it is reset. A socket that is only bound has no
	// peer, and mRemote then stays as it was.
	length = sizeof(address);
	if (getpeername(mSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
		mRemote.SetTo(reinterpret_cast<sockaddr*>(&address), length);
}
