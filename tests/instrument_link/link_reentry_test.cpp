// Exchanges inside the waits of other exchanges, as the screens run them: every
// wait processes events, so keys, timers and handlers start exchanges of their own.
#include "FakeLink.h"
#include "LibMctcNet.h"
#include "Timebase.h"

#include <gtest/gtest.h>

namespace {

// An instrument on a fake port that answers each request it is sent after
// delayMs, with its kind, address and command and the request's number
// (1-based) as the only value; requests for which answers() is false go unanswered.
struct Instrument {
    Instrument(const QByteArray& kind, FakeTimebase& tb, qint64 delayMs)
        : link(openLinkOnFakePort(kind, port))
    {
        port->onRequest = [this, &tb, delayMs](const QByteArray& request) {
            const int number = int(port->requests.size());
            writtenAt.push_back(tb.nowMs());
            if (answers && !answers(number))
                return;
            QByteArrayList fields = mctc::splitFields(request.mid(1, request.size() - 4)).mid(0, 3);
            fields << QByteArray::number(number);
            tb.after(delayMs, [this, fields] { port->receive(mctc::frame(fields)); });
        };
        link->onErrore = [this](TCONNECTAPPA*, const QByteArray& text, quint8 type) {
            errors << text;
            types.push_back(type);
        };
    }

    QByteArray sentCommand(int number) const
    {
        const QByteArray& r = port->requests.value(number - 1);
        return mctc::splitFields(r.mid(1, r.size() - 4)).value(2);
    }

    FakeSerialDriver* port = nullptr;
    std::unique_ptr<TCONNECTAPPA> link;
    std::function<bool(int number)> answers;
    std::vector<qint64> writtenAt;
    QByteArrayList errors;
    std::vector<int> types;
};

class LinkReentry : public testing::Test {
protected:
    FakeTimebase tb;
    ScopedTimebase scope{tb};
};

TEST_F(LinkReentry, ACounterExchangeInsideAnOpacimeterWaitBothEndWithTheirOwnAnswers)
{
    struct Case {
        const char* name;
        bool fromAnswerHandler;   // else from a key pressed during the opacimeter's wait
    } cases[] = {{"a key during the wait", false}, {"the opacimeter's answer handler", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instrument opa("OPA", tb, 500);
        Instrument rpm("RPM", tb, 800);
        std::optional<bool> counterResult;
        QByteArrayList counterAnswer;
        auto readCounter = [&] {
            counterResult = rpm.link->Crea_Invia_Domanda({"VE"});
            counterAnswer = rpm.link->Listadati();
        };
        if (c.fromAnswerHandler)
            opa.link->OnCommandReceive = [&](TCONNECTAPPA*, const QByteArrayList&) { readCounter(); };
        else
            tb.after(100, readCounter);

        EXPECT_TRUE(opa.link->Crea_Invia_Domanda({"VA"}));
        ASSERT_TRUE(counterResult);
        EXPECT_TRUE(*counterResult);
        EXPECT_EQ(counterAnswer, QByteArrayList({"RPM", "1", "VE", "1"}));
        EXPECT_EQ(opa.link->Listadati(), QByteArrayList({"OPA", "1", "VA", "1"}));
        EXPECT_EQ(rpm.link->Listadati(), QByteArrayList({"RPM", "1", "VE", "1"}));
        EXPECT_EQ(opa.port->requests.size(), 1);
        EXPECT_EQ(rpm.port->requests.size(), 1);
        EXPECT_TRUE(opa.errors.isEmpty()) << opa.errors.join('|').toStdString();
        EXPECT_TRUE(rpm.errors.isEmpty()) << rpm.errors.join('|').toStdString();
    }
}

TEST_F(LinkReentry, TheOpacimetersAnswerArrivingDuringTheCounterWaitIsKeptForItsExchange)
{
    // The counter is slow: the opacimeter's answer comes while the counter's
    // exchange, started inside the opacimeter's wait, is still waiting.
    Instrument opa("OPA", tb, 300);
    Instrument rpm("RPM", tb, 2000);
    QByteArrayList opaSeenByCounterHandler;
    rpm.link->OnCommandReceive = [&](TCONNECTAPPA*, const QByteArrayList&) {
        opaSeenByCounterHandler = opa.link->Listadati();
    };
    bool counterOk = false;
    tb.after(100, [&] { counterOk = rpm.link->Crea_Invia_Domanda({"VE"}); });
    EXPECT_TRUE(opa.link->Crea_Invia_Domanda({"ST"}));
    EXPECT_TRUE(counterOk);
    EXPECT_EQ(opaSeenByCounterHandler, QByteArrayList({"OPA", "1", "ST", "1"}));
    EXPECT_EQ(opa.link->Listadati(), QByteArrayList({"OPA", "1", "ST", "1"}));
    // The opacimeter's exchange ended when the counter's did, with nothing resent.
    EXPECT_EQ(tb.nowMs(), 2100);
    EXPECT_EQ(opa.link->NTentativi(), 0);
    EXPECT_EQ(opa.port->requests.size(), 1);
}

// A second exchange on the same link, started during the first one's wait,
// takes over the command, its table entry, the request and the stored answer.
// It first waits up to two seconds for the first request's answer.
TEST_F(LinkReentry, ANestedExchangeOnTheSameLinkTakesOverTheRequest)
{
    struct Case {
        const char* name;
        bool firstAnswered;        // the instrument answers the first request
        qint64 secondWrittenAt;    // when the nested request goes out
        QByteArrayList errors;
    } cases[] = {
        // The first answer ends the nested exchange's wait for it; it no longer
        // matches the command in progress and is reported as such.
        {"first answered", true, 400, {"OPA-(VA): Comando sconosciuto (ST)"}},
        // No first answer: nothing is written for two seconds, then the nested
        // request goes out at its first resend.
        {"first unanswered", false, 100 + 2000 + 1000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTimebase clock;
        ScopedTimebase use(clock);
        Instrument opa("OPA", clock, 400);
        if (!c.firstAnswered)
            opa.answers = [](int number) { return number != 1; };
        std::optional<bool> nested;
        QByteArrayList nestedAnswer;
        clock.after(100, [&] {
            nested = opa.link->Crea_Invia_Domanda({"VA"});
            nestedAnswer = opa.link->Listadati();
        });

        const bool outer = opa.link->Crea_Invia_Domanda({"ST"});
        ASSERT_TRUE(nested);
        EXPECT_TRUE(*nested);
        ASSERT_EQ(opa.port->requests.size(), 2);
        EXPECT_EQ(opa.sentCommand(1), "ST");
        EXPECT_EQ(opa.sentCommand(2), "VA");
        EXPECT_EQ(opa.writtenAt[1], c.secondWrittenAt);
        EXPECT_EQ(nestedAnswer, QByteArrayList({"OPA", "1", "VA", "2"}));
        // The first exchange ends with the request it was left holding.
        EXPECT_TRUE(outer);
        EXPECT_EQ(opa.link->ComandoInCorso(), "VA");
        EXPECT_EQ(opa.link->Comando().NOME, "VA");
        EXPECT_EQ(opa.link->Domanda(), mctc::frame({"OPA", "1", "VA"}));
        EXPECT_EQ(opa.link->Listadati(), nestedAnswer);
        EXPECT_EQ(opa.errors, c.errors);
    }
}

TEST_F(LinkReentry, ALinkFreedByANestedExchangesHandlerEndsBothWaits)
{
    Instrument opa("OPA", tb, 400);
    TCONNECTAPPA* raw = opa.link.get();
    std::optional<bool> nested;
    opa.link->OnCommandReceive = [&](TCONNECTAPPA*, const QByteArrayList& fields) {
        if (fields.value(2) == "VA")
            opa.link.reset();
    };
    tb.after(100, [&] { nested = raw->Crea_Invia_Domanda({"VA"}); });
    EXPECT_FALSE(raw->Crea_Invia_Domanda({"ST"}));
    ASSERT_TRUE(nested);
    EXPECT_FALSE(*nested);
    EXPECT_EQ(opa.link, nullptr);
}

} // namespace
