#include "registered/CRegistryUpdate.h"

CRegistryUpdate::CRegistryUpdate(const char* host, const char* user, const char* password,
	TGo go, std::atomic<int32>* foundTop, std::atomic<int32>* foundSub)
	: mHost(host), mUser(user), mPassword(password), mGo(std::move(go)),
	mFoundTop(foundTop), mFoundSub(foundSub), mTimeLimit(60000000)
{
}

CRegistryUpdate CRegistryUpdate::FromSettings(TGo go, std::atomic<int32>* foundTop,
	std::atomic<int32>* foundSub)
{
	return CRegistryUpdate(IANA_HOST, "anonymous", ANONYMOUS_PASSWORD, std::move(go),
		foundTop, foundSub);
}

int32 CRegistryUpdate::Run()
{
	return -1;
}

void CRegistryUpdate::GetFtpDate(BString* field)
{
	field->SetTo("|\?\?\?\?-\?\?-\?\?");
}
