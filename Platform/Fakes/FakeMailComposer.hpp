#pragma once
// Records every draft and link; each route answers as told, at once or when the test says so.

#include "Platform/MailComposer.hpp"

#include <map>
#include <utility>

namespace kelvara::platform {

class FakeMailComposer final : public MailComposer {
public:
    struct Compose {
        MailRoute route;
        MailDraft draft;
    };
    std::vector<Compose> composed;
    std::vector<std::string> links;
    std::map<MailRoute, bool> opens { { MailRoute::portal, true }, { MailRoute::mailCommand, true } };
    bool linkOpens = true;
    bool answerLater = false; // keep the answer in `pending` until the test gives it
    Done pending;

    void compose(MailRoute route, const MailDraft& draft, Done done) override
    {
        composed.push_back({ route, draft });
        if (answerLater)
            pending = std::move(done);
        else
            done(opens[route]);
    }
    bool openLink(const std::string& url) override
    {
        links.push_back(url);
        return linkOpens;
    }
};

} // namespace kelvara::platform
