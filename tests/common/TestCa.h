#pragma once
// Throw-away certificates for the HTTPS tests, and the test's own view of the
// system's CA store: a copy of /etc/ssl/certs that also trusts the test CA,
// bound over the real one in a mount namespace of this process only (as
// root). The machine's own store is never touched.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/common/ChildProcess.h"
#include "tests/common/RealServer.h"

class TestCa : public testing::Environment {
public:
	// Made before any thread starts: a namespace is left by each thread alone.
	void SetUp() override
	{
		// No proxy of the machine stands between the tests and 127.0.0.1.
		for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY",
				"HTTPS_PROXY", "ALL_PROXY"})
			unsetenv(name);
		if (geteuid() != 0 || !mFolder.isValid())
			return;
		mMade = ChildProcess::RunQuietly(
			{"/bin/sh", TW_SOURCE_DIR "/tests/common/make_certs.sh", Folder()});
		if (!mMade || unshare(CLONE_NEWNS) != 0
			|| mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
			return;
		mTrusted = mount((Folder() + "/certs").c_str(), "/etc/ssl/certs", nullptr, MS_BIND,
			nullptr) == 0;
	}

	// Whether the system store, as this process sees it, trusts the test CA.
	static bool Trusted() { return sInstance->mTrusted; }
	// "trusted" or "stranger": a server certificate and key signed by that CA.
	static std::string Certificate(const char* ca) { return sInstance->Folder() + "/" + ca + "-server.pem"; }
	static std::string Key(const char* ca) { return sInstance->Folder() + "/" + ca + "-server.key"; }

	static TestCa* Install()
	{
		sInstance = new TestCa;
		testing::AddGlobalTestEnvironment(sInstance);
		return sInstance;
	}

private:
	std::string Folder() const { return mFolder.path().toStdString(); }

	inline static TestCa* sInstance = nullptr;
	QTemporaryDir mFolder;
	bool mMade = false;
	bool mTrusted = false;
};

// A real HTTPS server on 127.0.0.1 (Python's http.server with ssl) with a
// certificate of the given CA, serving the document and the broken answers of
// https_server.py.
class HttpsServer : public RealServer {
public:
	HttpsServer(const char* ca, const std::string& document)
		: RealServer(TW_SOURCE_DIR "/tests/common/https_server.py",
			{TestCa::Certificate(ca), TestCa::Key(ca), document})
	{
	}

	std::string Url(const char* path) const
	{
		return "https://127.0.0.1:" + std::to_string(Port()) + path;
	}
};

// A listener on 127.0.0.1 that never accepts: a client's connection is made
// by the kernel, and then nothing, not even TLS, ever answers it.
class MuteServer {
public:
	MuteServer()
	{
		mSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t length = sizeof(address);
		if (bind(mSocket, reinterpret_cast<sockaddr*>(&address), length) == 0
			&& listen(mSocket, 16) == 0
			&& getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
			mPort = ntohs(address.sin_port);
	}
	~MuteServer() { close(mSocket); }
	MuteServer(const MuteServer&) = delete;
	MuteServer& operator=(const MuteServer&) = delete;

	std::string Url() const
	{
		return "https://127.0.0.1:" + std::to_string(mPort) + "/registry.xml";
	}
	// host:port for the FTP side: a server that never greets.
	std::string Host() const { return "127.0.0.1:" + std::to_string(mPort); }

private:
	int mSocket = -1;
	int mPort = 0;
};

// A name server on 127.0.0.1 that never answers, as the system's only one
// while the object lives (in the test's own mount namespace, so for this
// process alone): a name lookup then hangs until its own time limit.
class MuteNameServer {
public:
	explicit MuteNameServer(const std::string& folder)
	{
		if (!TestCa::Trusted())
			return;
		mSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_port = htons(53);
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		if (bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
			return;
		const std::string conf = folder + "/resolv.conf";
		FILE* file = fopen(conf.c_str(), "w");
		if (file == nullptr)
			return;
		fputs("nameserver 127.0.0.1\noptions timeout:3 attempts:1\n", file);
		fclose(file);
		mActive = mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
	}
	~MuteNameServer()
	{
		if (mActive)
			umount2("/etc/resolv.conf", MNT_DETACH);
		if (mSocket >= 0)
			close(mSocket);
	}
	MuteNameServer(const MuteNameServer&) = delete;
	MuteNameServer& operator=(const MuteNameServer&) = delete;

	bool Active() const { return mActive; }

private:
	int mSocket = -1;
	bool mActive = false;
};
