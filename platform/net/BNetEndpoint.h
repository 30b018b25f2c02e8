#pragma once
// A stream socket with time limits on every blocking call and a way to give up
// early: each wait runs in slices of at most 100 ms and ends as soon as the go
// predicate turns false, so a stop reaches a thread blocked in here quickly.
#include <sys/socket.h>

#include <functional>

#include "platform/net/BNetAddress.h"
#include "platform/support/SupportDefs.h"

class BNetEndpoint {
public:
	explicit BNetEndpoint(int type = SOCK_STREAM);
	// Closes the socket.
	~BNetEndpoint();
	BNetEndpoint(const BNetEndpoint&) = delete;
	BNetEndpoint& operator=(const BNetEndpoint&) = delete;

	// B_OK when the socket can be used (a socket is made at the first Connect,
	// Bind or Listen, of the family the address needs).
	status_t InitCheck() const { return mStatus; }

	// Tries each address of the host in turn; B_OK once connected,
	// B_TIMED_OUT after the time limit, B_INTERRUPTED when told to give up.
	status_t Connect(const BNetAddress& address);
	// Binds to any local IPv4 address and that port (0: any free port).
	status_t Bind(int port = 0);
	// Binds to the given local address and its port.
	status_t Bind(const BNetAddress& address);
	status_t Listen(int backlog = 5);
	// Waits for a connection: timeout in microseconds, negative for the
	// endpoint's own time limit. A new connected endpoint (which keeps this
	// one's time limit and go predicate) or NULL.
	BNetEndpoint* Accept(bigtime_t timeout = -1);

	// The bytes sent (all of them, or a negative status). With MSG_DONTWAIT
	// nothing is waited for: B_WOULD_BLOCK when the bytes do not fit at once.
	int32 Send(const void* data, size_t size, int flags = 0);
	// The bytes received, 0 at the end of the data, or a negative status
	// (B_TIMED_OUT, B_INTERRUPTED, B_ERROR). The go predicate and the deadline
	// are tested before every read, also while data keeps coming.
	int32 Receive(void* buffer, size_t size, int flags = 0);

	const BNetAddress& LocalAddr() const { return mLocal; }
	const BNetAddress& RemoteAddr() const { return mRemote; }

	// The limit of each blocking call in microseconds (connect, one wait for
	// data or for room to send, accept); 0 or negative means none.
	void SetTimeout(bigtime_t timeout) { mTimeout = timeout; }
	bigtime_t Timeout() const { return mTimeout; }
	// Blocking calls give up (B_INTERRUPTED) as soon as this gives false.
	void SetGo(std::function<bool()> go) { mGo = std::move(go); }
	// A system_time() by which every call gives up (B_TIMED_OUT) however much
	// data flows; B_INFINITE_TIMEOUT for none.
	void SetDeadline(bigtime_t deadline) { mDeadline = deadline; }

	void Close();
	int Socket() const { return mSocket; }

private:
	BNetEndpoint(int socket, const BNetEndpoint& parent);
	status_t OpenSocket(int family);
	// Waits until the socket is ready for the events; B_OK, B_TIMED_OUT,
	// B_INTERRUPTED or B_ERROR.
	status_t Wait(short events, bigtime_t timeout);
	// B_INTERRUPTED after a stop, B_TIMED_OUT past the deadline, else B_OK.
	status_t MayGoOn() const;
	status_t ConnectTo(const sockaddr_storage& address, socklen_t length);
	void ReadAddresses();

	int mSocket = -1;
	int mType;
	status_t mStatus = B_OK;
	bigtime_t mTimeout = 60000000;
	std::function<bool()> mGo;
	bigtime_t mDeadline;
	BNetAddress mLocal;
	BNetAddress mRemote;
};
