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
   Begin VB.Frame fraCount 
      Caption         =   "Compteur"
      Height          =   1215
      Left            =   120
      TabIndex        =   0
      Top             =   120
      Width           =   3735
      Begin VB.Label lblCount 
         Caption         =   "0 clicks"
         BeginProperty Font 
            name            =   "MS Sans Serif"
            charset         =   0
            weight          =   700
            size            =   9.75
            underline       =   0   'False
            italic          =   0   'False
            strikethrough   =   0   'False
         EndProperty
         Height          =   255
         Left            =   120
         TabIndex        =   1
         Top             =   240
         Width           =   3375
      End
      Begin VB.CommandButton cmdStep 
         Caption         =   "-"
         Height          =   375
         Index           =   0
         Left            =   120
         TabIndex        =   2
         Top             =   660
         Width           =   495
      End
      Begin VB.CommandButton cmdStep 
         Caption         =   "+"
         Height          =   375
         Index           =   1
         Left            =   720
         TabIndex        =   3
         Top             =   660
         Width           =   495
      End
   End
   Begin VB.CommandButton cmdAdd 
      Caption         =   "&Add"
      Height          =   375
      Left            =   2520
      TabIndex        =   4
      Top             =   1560
      Width           =   1215
   End
End
Attribute VB_Name = "frmMain"
Attribute VB_Creatable = False
Attribute VB_Exposed = False
Option Explicit

Private mCounter As clsCounter

Private Sub ShowCount()
    lblCount.Caption = FormatCount(mCounter.Value)
End Sub

Private Sub cmdAdd_Click()
    mCounter.Increment
    ShowCount
End Sub

' The "-" and "+" buttons: step the count down or up.
Private Sub cmdStep_Click(Index As Integer)
    If Index = 0 Then
        mCounter.Reset
    Else
        mCounter.Increment
    End If
    ShowCount
End Sub

Private Sub Form_Load()
    Set mCounter = New clsCounter
    CenterForm Me
    ShowCount
End Sub

Private Sub Form_Unload(Cancel As Integer)
    Set mCounter = Nothing
End Sub
