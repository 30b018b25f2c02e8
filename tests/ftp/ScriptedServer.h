#pragma once
// A server of our own that plays a script against one client on 127.0.0.1:
// what real servers will not send on demand (odd replies, Telnet commands,
// silence, broken connections). Every line the client sends is kept.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedServer {
public:
	class Connection {
	public:
		explicit Connection(ScriptedServer& server, int socket)
			: mServer(server), mSocket(socket) {}

		void Send(const std::string& bytes) { SendTo(mSocket, bytes); }

		// Reads the client's next line and answers it with the reply and CR LF;
		// the line.
		std::string Answer(const std::string& reply)
		{
			const std::string line = ReadLine();
			Send(reply + "\r\n");
			return line;
		}

		// The greeting and an answer to USER that needs no password.
		void LogIn()
		{
			Send("220 ready\r\n");
			Answer("230 welcome");
		}

		// Answers TYPE, then PASV with a listening data socket; the reply names
		// the data socket's port at the address the numbers give.
		void EnterPassive(const std::string& numbers = "127,0,0,1")
		{
			Answer("200 type set");
			ReadLine();
			ListenData();
			Send(PassiveReply(numbers));
		}

		// Sends the blocks on the data connection with a pause after each,
		// closes it and tells the client the transfer is done.
		void Deliver(int data, const std::vector<std::string>& blocks,
			std::chrono::milliseconds pause = std::chrono::milliseconds(0))
		{
			for (const std::string& block : blocks) {
				SendTo(data, block);
				std::this_thread::sleep_for(pause);
			}
			close(data);
			Send("226 done\r\n");
		}

		// One line from the client without its CR LF; "" at its end or after
		// a few seconds of silence.
		std::string ReadLine()
		{
			std::string line;
			char c = 0;
			while (Wait(mSocket) && recv(mSocket, &c, 1, 0) == 1) {
				if (c == '\n') {
					if (!line.empty() && line.back() == '\r')
						line.pop_back();
					mServer.Keep(line);
					return line;
				}
				line += c;
			}
			return "";
		}

		// Raw bytes from the client (for Telnet answers).
		std::string ReadBytes(size_t count)
		{
			std::string bytes;
			char c = 0;
			while (bytes.size() < count && Wait(mSocket) && recv(mSocket, &c, 1, 0) == 1)
				bytes += c;
			return bytes;
		}

		// Waits until the client closes the connection or the test ends.
		void Linger()
		{
			char c = 0;
			while (!mServer.mStopping) {
				pollfd entry = {mSocket, POLLIN, 0};
				if (poll(&entry, 1, 50) > 0 && recv(mSocket, &c, 1, 0) <= 0)
					return;
			}
		}

		void Close()
		{
			if (mSocket >= 0)
				close(mSocket);
			mSocket = -1;
		}

		// A listening data socket on 127.0.0.1; its port.
		int ListenData()
		{
			mListener = ListenOn("127.0.0.1");
			return LocalPort(mListener);
		}

		// The PASV reply for the listening data socket, naming any address.
		std::string PassiveReply(const std::string& numbers)
		{
			return PassiveReply(numbers, LocalPort(mListener));
		}

		// The PASV reply naming any address and port.
		static std::string PassiveReply(const std::string& numbers, int port)
		{
			return "227 Entering Passive Mode (" + numbers + "," + std::to_string(port / 256)
				+ "," + std::to_string(port % 256) + ")\r\n";
		}

		// The client's connection to the data socket, or -1.
		int AcceptData()
		{
			if (!Wait(mListener))
				return -1;
			const int data = accept(mListener, nullptr, nullptr);
			close(mListener);
			mListener = -1;
			return data;
		}

		// Connects to the client's PORT argument, from the given local address.
		static int ConnectBack(const std::string& portArgument, const char* from = "127.0.0.1")
		{
			int n[6] = {};
			if (sscanf(portArgument.c_str(), "%d,%d,%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3],
					&n[4], &n[5]) != 6)
				return -1;
			const int data = socket(AF_INET, SOCK_STREAM, 0);
			sockaddr_in source = {};
			source.sin_family = AF_INET;
			inet_pton(AF_INET, from, &source.sin_addr);
			bind(data, reinterpret_cast<sockaddr*>(&source), sizeof(source));
			sockaddr_in target = {};
			target.sin_family = AF_INET;
			target.sin_port = htons(static_cast<uint16_t>(n[4] * 256 + n[5]));
			const std::string host = std::to_string(n[0]) + "." + std::to_string(n[1]) + "."
				+ std::to_string(n[2]) + "." + std::to_string(n[3]);
			inet_pton(AF_INET, host.c_str(), &target.sin_addr);
			if (connect(data, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0) {
				close(data);
				return -1;
			}
			return data;
		}

		// Whether every byte went out (false once the client has gone).
		static bool SendTo(int socket, const std::string& bytes)
		{
			size_t sent = 0;
			while (sent < bytes.size()) {
				const ssize_t now = send(socket, bytes.data() + sent, bytes.size() - sent,
					MSG_NOSIGNAL);
				if (now <= 0)
					return false;
				sent += static_cast<size_t>(now);
			}
			return true;
		}

		// Whether the test is over and the script should end.
		bool Ending() const { return mServer.mStopping; }

		int Socket() const { return mSocket; }

		~Connection()
		{
			Close();
			if (mListener >= 0)
				close(mListener);
		}

	private:
		static bool Wait(int socket)
		{
			pollfd entry = {socket, POLLIN, 0};
			return poll(&entry, 1, 5000) > 0;
		}

		ScriptedServer& mServer;
		int mSocket;
		int mListener = -1;
	};

	typedef std::function<void(Connection&)> TScript;

	explicit ScriptedServer(TScript script)
	{
		mListener = ListenOn("127.0.0.1");
		mPort = LocalPort(mListener);
		mThread = std::thread([this, script] {
			pollfd entry = {mListener, POLLIN, 0};
			if (poll(&entry, 1, 10000) <= 0)
				return;
			Connection connection(*this, accept(mListener, nullptr, nullptr));
			script(connection);
		});
	}

	~ScriptedServer()
	{
		mStopping = true;
		if (mThread.joinable())
			mThread.join();
		close(mListener);
	}

	std::string Host() const { return "127.0.0.1:" + std::to_string(mPort); }

	// Waits for the script's end; the lines the client sent.
	std::vector<std::string> Transcript()
	{
		if (mThread.joinable())
			mThread.join();
		std::lock_guard<std::mutex> lock(mMutex);
		return mLines;
	}

	// A host on 127.0.0.1 where nothing listens: a port just given up.
	static std::string HostWithoutServer()
	{
		const int listener = ListenOn("127.0.0.1");
		const int port = LocalPort(listener);
		close(listener);
		return "127.0.0.1:" + std::to_string(port);
	}

	static int ListenOn(const char* address)
	{
		const int listener = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in local = {};
		local.sin_family = AF_INET;
		inet_pton(AF_INET, address, &local.sin_addr);
		bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local));
		listen(listener, 5);
		return listener;
	}

	static int LocalPort(int socket)
	{
		sockaddr_in local = {};
		socklen_t length = sizeof(local);
		getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length);
		return ntohs(local.sin_port);
	}

private:
	void Keep(const std::string& line)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mLines.push_back(line);
	}

	int mListener = -1;
	int mPort = 0;
	std::atomic<bool> mStopping{false};
	std::mutex mMutex;
	std::vector<std::string> mLines;
	std::thread mThread;
};
