VERSION 4.00
Begin VB.Form frmMain 
   Caption         =   "Counter"
   ClientHeight    =   2190
   ClientLeft      =   1140
   ClientTop       =   1515
   ClientWidth     =   3945
   Height          =   2595
   Left            =   1080
   LinkTopic       =   "Form1"
   ScaleHeight     =   2190
   ScaleWidth      =   3945
   Top             =   1170
   Width           =   4065
   Begin VB.CommandButton cmdAdd 
      Caption         =   "&Add"
      Height          =   375
      Left            =   2520
      TabIndex        =   1
      Top             =   1560
      Width           =   1215
   End
   Begin VB.Label lblCount 
      Caption         =   "0"
      Height          =   255
      Left            =   240
      TabIndex        =   0
      Top             =   240
      Width           =   3375
   End
End
Attribute VB_Name = "frmMain"
Attribute VB_Creatable = False
Attribute VB_Exposed = False
Option Explicit

Private mCounter As clsCounter

Private Sub cmdAdd_Click()
    mCounter.Increment
    lblCount.Caption = FormatCount(mCounter.Value)
End Sub

Private Sub Form_Load()
    Set mCounter = New clsCounter
    CenterForm Me
End Sub

Private Sub Form_Unload(Cancel As Integer)
    Set mCounter = Nothing
End Sub
