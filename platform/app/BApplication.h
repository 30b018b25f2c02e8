#pragma once
// The application: Qt's application object and its event loop. Run() starts
// the loop, calls ReadyToRun once it runs and returns when the application
// quits. One instance per signature and user: a second start hands over to
// the running one (which brings its windows to the front) and its Run()
// returns at once.
#include "platform/app/AppDefs.h"
#include "platform/app/BLooper.h"
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

struct app_info;
class BMessage;
class BWindow;
class BApplicationState;

class BApplication : public BLooper {
public:
	explicit BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	~BApplication() override;

	status_t InitCheck() const { return mInit; }
	thread_id Run() override;
	// Ends the event loop; Run() returns.
	void Quit() override;
	bool QuitRequested() override;
	virtual void ReadyToRun();
	virtual void AboutRequested();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void Pulse();
	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;

	// The running executable (/proc/self/exe), the signature and the flags.
	status_t GetAppInfo(app_info* info) const;
	const char* Signature() const { return mSignature.String(); }
	void SetPulseRate(bigtime_t rate);
	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;
	bool IsLaunching() const { return !mReady; }

private:
	void Init(const char* signature);

	friend class BApplicationState;
	BApplicationState* mAppState;
	BString mSignature;
	status_t mInit = B_NO_INIT;
	bool mReady = false;
	bool mOwnsQt = false;
};

extern BApplication* be_app;

// The process's arguments for the application object made next, so Qt's own
// options (-style, -platform, ...) reach it; argv must outlive it.
void set_app_arguments(int argc, char** argv);

// The reverse-DNS name the desktop knows the application by: its entry
// (<id>.desktop) and its Wayland app id. Until it is set, the last part of
// the signature.
void set_desktop_id(const char* id);
