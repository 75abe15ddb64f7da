/*
 * Maps numeric codes to Chinese titles in three separate tables, with one more word for a banner.
 * The tables stay apart because a code has a meaning only within its own table: 100 is 城主 among
 * the roles but 注册用户 among the VIP titles. The inline constants let several sources include the
 * header and share one object of each.
 */
#pragma once
// Titles shown by the picture legend, by code.

#include <QMap>
#include <QString>

inline const QMap<int, QString> kRoleNames = {
    {1, QStringLiteral("注册用户")},    {25, QStringLiteral("代理")},
    {29, QStringLiteral("临时管理员")}, {30, QStringLiteral("房间管理员")},
    {49, QStringLiteral("副室主")},     {50, QStringLiteral("室主")},
    {60, QStringLiteral("区长")},       {70, QStringLiteral("巡管")},
    {80, QStringLiteral("运营")},       {100, QStringLiteral("城主")},
    {200, QStringLiteral("城后")},      {235, QStringLiteral("客服")},
    {255, QStringLiteral("站长")},
};
inline const QMap<int, QString> kVipNames = {
    {100, QStringLiteral("注册用户")},  {1010, QStringLiteral("蓝色VIP")},
    {1020, QStringLiteral("黄色VIP")},  {1022, QStringLiteral("体验超管")},
    {1023, QStringLiteral("体验至尊")}, {1030, QStringLiteral("大亨")},
    {1040, QStringLiteral("超级大亨")}, {1050, QStringLiteral("财主")},
    {1060, QStringLiteral("超管")},     {1070, QStringLiteral("至尊")},
    {1080, QStringLiteral("尊龙")},     {1090, QStringLiteral("超级小游客")},
    {2010, QStringLiteral("一星主持")}, {2011, QStringLiteral("二星主持")},
    {2012, QStringLiteral("三星主持")}, {2013, QStringLiteral("四星主持")},
    {2014, QStringLiteral("五星主持")}, {2015, QStringLiteral("最佳MC")},
    {2025, QStringLiteral("超级主持")}, {2030, QStringLiteral("风云天后")},
    {2500, QStringLiteral("代理")},
};
// These codes fill the gap between 2015 and 2025 in kVipNames and overlap none of its keys, so a
// code such as 2016 has to be looked up here.
inline const QMap<int, QString> kStarNames = {
    {2016, QStringLiteral("鲜花之星")}, {2017, QStringLiteral("香水之星")},
    {2018, QStringLiteral("香吻之星")}, {2019, QStringLiteral("猪头之星")},
    {2020, QStringLiteral("啤酒之星")}, {2021, QStringLiteral("钻戒之星")},
    {2022, QStringLiteral("跑车之星")}, {2023, QStringLiteral("飞机之星")},
};
inline const QString kBannerWord = QStringLiteral("聊天室");
