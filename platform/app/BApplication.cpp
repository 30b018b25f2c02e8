#include "platform/app/BApplication.h"

#include "platform/app/BRoster.h"

BApplication* be_app = nullptr;

class BApplicationState {
};

BApplication::BApplication(const char* signature)
	: BLooper(signature), mAppState(new BApplicationState)
{
	Init(signature);
}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature), mAppState(new BApplicationState)
{
	Init(signature);
	if (error != nullptr)
		*error = mInit;
}

BApplication::~BApplication()
{
	delete mAppState;
	if (be_app == this)
		be_app = nullptr;
}

void BApplication::Init(const char* signature)
{
	mSignature.SetTo(signature);
	be_app = this;
	mInit = B_OK;
}

thread_id BApplication::Run() { return 0; }
void BApplication::Quit() {}
bool BApplication::QuitRequested() { return true; }
void BApplication::ReadyToRun() {}
void BApplication::AboutRequested() {}
void BApplication::ArgvReceived(int32, char**) {}
void BApplication::RefsReceived(BMessage*) {}
void BApplication::Pulse() {}
void BApplication::MessageReceived(BMessage* message) { BLooper::MessageReceived(message); }
void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	BLooper::DispatchMessage(message, handler);
}
status_t BApplication::GetAppInfo(app_info*) const { return B_ERROR; }
void BApplication::SetPulseRate(bigtime_t) {}
int32 BApplication::CountWindows() const { return 0; }
BWindow* BApplication::WindowAt(int32) const { return nullptr; }
