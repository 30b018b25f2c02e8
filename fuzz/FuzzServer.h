#pragma once
// A server of the fuzzers on 127.0.0.1: one client connection per run,
// handed to a script on a thread of its own, so the client under test can
// block on the network as it does against a real server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

namespace fuzz_server {

inline int Listen()
{
	const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in local = {};
	local.sin_family = AF_INET;
	local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local));
	listen(listener, 16);
	return listener;
}

inline int Port(int socket)
{
	sockaddr_in local = {};
	socklen_t length = sizeof(local);
	getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length);
	return ntohs(local.sin_port);
}

// The next connection within a second, or -1. Replies go out at once, not
// held back for the client's acknowledgement of the one before.
inline int Accept(int listener)
{
	pollfd entry = {listener, POLLIN, 0};
	if (poll(&entry, 1, 1000) <= 0)
		return -1;
	const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
	const int on = 1;
	if (connection >= 0)
		setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
	return connection;
}

inline void SendAll(int socket, const std::string& bytes)
{
	size_t sent = 0;
	while (sent < bytes.size()) {
		const ssize_t now = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
		if (now <= 0)
			return;
		sent += static_cast<size_t>(now);
	}
}

// One line from the client without its CR LF; "" when it has gone.
inline std::string ReadLine(int socket)
{
	std::string line;
	char c = 0;
	pollfd entry = {socket, POLLIN, 0};
	while (poll(&entry, 1, 1000) > 0 && recv(socket, &c, 1, 0) == 1) {
		if (c == '\n') {
			if (!line.empty() && line.back() == '\r')
				line.pop_back();
			return line;
		}
		line += c;
	}
	return "";
}

// Reads until the client closes the connection.
inline void Drain(int socket)
{
	char block[4096];
	pollfd entry = {socket, POLLIN, 0};
	while (poll(&entry, 1, 1000) > 0 && recv(socket, block, sizeof(block), 0) > 0) {
	}
}

// Runs the script on the next connection to the listener.
class Run {
public:
	Run(int listener, std::function<void(int)> script)
		: mThread([listener, script] {
			  const int connection = Accept(listener);
			  if (connection < 0)
				  return;
			  script(connection);
			  close(connection);
		  })
	{
	}
	~Run() { mThread.join(); }

private:
	std::thread mThread;
};

}  // namespace fuzz_server
